#include "widgets/title_bar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

namespace {

constexpr int kTitleIndent = 8;
// Half the side of the cross in the close box.
constexpr int kCrossHalf = 5;

// The close box: a cross in the bar's text colour, framed while the pointer
// is over it or it is held down.
class CloseBoxButton : public QAbstractButton {
public:
    explicit CloseBoxButton(QWidget* bar) : QAbstractButton(bar)
    {
        setObjectName(QStringLiteral("TitleBarClose"));
        // Never reached by Tab: each window's keyboard order stays its own.
        setFocusPolicy(Qt::NoFocus);
        setAccessibleName(QStringLiteral("Close window"));
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        const QColor ink = TitleBarColoursFor(palette(), window()->isActiveWindow()).text;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isDown() || underMouse()) {
            painter.setPen(QPen(ink, 1));
            painter.drawRect(QRectF(rect()).adjusted(3.5, 3.5, -3.5, -3.5));
        }
        painter.setPen(QPen(ink, 2));
        const QPointF centre = QRectF(rect()).center();
        painter.drawLine(centre + QPointF(-kCrossHalf, -kCrossHalf),
                         centre + QPointF(kCrossHalf, kCrossHalf));
        painter.drawLine(centre + QPointF(-kCrossHalf, kCrossHalf),
                         centre + QPointF(kCrossHalf, -kCrossHalf));
    }
};

} // namespace

TitleBarColours TitleBarColoursFor(const QPalette& palette, bool active)
{
    if (active)
        return {palette.color(QPalette::Active, QPalette::Highlight),
                palette.color(QPalette::Active, QPalette::HighlightedText)};
    return {palette.color(QPalette::Inactive, QPalette::Button),
            palette.color(QPalette::Inactive, QPalette::ButtonText)};
}

TitleBar::TitleBar(QWidget* window) : QWidget(window), window_(window)
{
    setObjectName(QStringLiteral("TitleBar"));
    setFocusPolicy(Qt::NoFocus);
    // Only a window whose flags ask for a close button gets a close box, as
    // a window manager on X11 gives it one.
    if (window->windowFlags() & Qt::WindowCloseButtonHint) {
        closeBox_ = new CloseBoxButton(this);
        // The compositor's close request takes this road too, so the window's
        // own close handling (and a filter watching the requests) runs as for it.
        connect(closeBox_, &QAbstractButton::clicked, this, [this] {
            if (QWindow* handle = window_->windowHandle())
                QWindowSystemInterface::handleCloseEvent(handle);
        });
    }
    window->installEventFilter(this);
    FollowWindow();
}

TitleBar* TitleBar::Of(const QWidget& window)
{
    return window.findChild<TitleBar*>(QStringLiteral("TitleBar"), Qt::FindDirectChildrenOnly);
}

bool TitleBar::CloseBoxAt(const QWidget& window, const QPoint& pos)
{
    const TitleBar* bar = Of(window);
    if (!bar || !bar->closeBox_)
        return false;
    const QAbstractButton* box = bar->closeBox_;
    return QRect(box->mapTo(&window, QPoint(0, 0)), box->size()).contains(pos);
}

void TitleBar::FollowWindow()
{
    title_ = window_->windowTitle();
    setGeometry(0, 0, window_->width(), kHeight);
    if (closeBox_)
        closeBox_->setGeometry(width() - kHeight, 0, kHeight, kHeight);
    raise();
    update();
}

bool TitleBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_) {
        switch (event->type()) {
        case QEvent::WindowTitleChange:
        case QEvent::Resize:
            FollowWindow();
            break;
        case QEvent::ActivationChange:
            update();
            if (closeBox_)
                closeBox_->update();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TitleBar::paintEvent(QPaintEvent* /*event*/)
{
    const TitleBarColours colours = TitleBarColoursFor(palette(), window_->isActiveWindow());
    QPainter painter(this);
    painter.fillRect(rect(), colours.background);
    // Parts the bar from the content when both have the same colour.
    painter.fillRect(0, height() - 1, width(), 1, palette().color(QPalette::Mid));
    painter.setPen(colours.text);
    const int titleEnd = closeBox_ ? closeBox_->x() : width();
    const QRect room(kTitleIndent, 0, titleEnd - kTitleIndent, height());
    painter.drawText(room, Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(title_, Qt::ElideRight, room.width()));
}

void TitleBar::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    pressedAt_ = event->button() == Qt::LeftButton ? event->position().toPoint() : QPoint(-1, -1);
}

void TitleBar::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    // The move starts once the pointer is dragged, not at the press: the
    // compositor takes the pointer for a move, and a click or a double click
    // should reach the program whole.
    if (!(event->buttons() & Qt::LeftButton) || pressedAt_.x() < 0
        || (event->position().toPoint() - pressedAt_).manhattanLength()
               < QApplication::startDragDistance())
        return;
    pressedAt_ = QPoint(-1, -1);
    if (QWindow* handle = window_->windowHandle())
        handle->startSystemMove();
}

void TitleBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click on a title bar commonly maximizes; these windows keep
    // their size.
    event->accept();
}
