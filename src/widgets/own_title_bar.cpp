#include "widgets/own_title_bar.h"

#include "widgets/title_bar.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QString>
#include <QWidget>

namespace {

// At the window's first show, moves the children placed by coordinates below
// the bar; a layout's children are already placed inside the margin.
class ContentShift : public QObject {
public:
    ContentShift(QWidget* window, const QWidget* bar) : QObject(window), window_(window), bar_(bar)
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && event->type() == QEvent::Show) {
            window_->removeEventFilter(this);
            const QLayout* layout = window_->layout();
            const QList<QWidget*> children =
                window_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
            for (QWidget* child : children) {
                if (child != bar_ && !child->isWindow() && !(layout && layout->indexOf(child) >= 0))
                    child->move(child->x(), child->y() + TitleBar::kHeight);
            }
            deleteLater();
        }
        return false;
    }

private:
    QWidget* window_;
    const QWidget* bar_;
};

} // namespace

bool DrawsOwnTitleBars(const QString& platformName)
{
    return platformName.startsWith(QLatin1String("wayland"));
}

void AddOwnTitleBar(QWidget* window)
{
    // The flags go to the native window when it is made. setWindowFlags
    // would leave a window that asks for a title unchanged.
    window->overrideWindowFlags(window->windowFlags() | Qt::FramelessWindowHint);
    const QMargins margins = window->contentsMargins();
    window->setContentsMargins(margins.left(), margins.top() + TitleBar::kHeight, margins.right(),
                               margins.bottom());
    if (window->minimumSize() == window->maximumSize()) {
        const QSize size = window->minimumSize();
        window->setFixedSize(size.width(), size.height() + TitleBar::kHeight);
    }
    new ContentShift(window, new TitleBar(window));
}

void AddOwnTitleBarWhereNeeded(QWidget* window)
{
    if (DrawsOwnTitleBars(QGuiApplication::platformName()))
        AddOwnTitleBar(window);
}
