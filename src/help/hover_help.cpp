#include "help/hover_help.h"

#include "core/values/help_table.h"
#include "help/help_panel.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>

namespace {

constexpr Qt::KeyboardModifiers kFreezingKeys =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;

class HoverHelp : public QObject {
public:
    HoverHelp(QWidget* mainWindow, HelpPanel* panel) : QObject(mainWindow), panel_(panel)
    {
        const QList<QWidget*> controls = mainWindow->findChildren<QWidget*>();
        for (QWidget* control : controls) {
            if (control->window() != mainWindow)
                continue; // a window of its own, such as a dialog kept for later
            // Without tracking, a move with no button held never reaches the
            // control, nor its panel after the control has passed it on.
            control->setMouseTracking(true);
            control->installEventFilter(this);
            const std::optional<QStringView> key = HoverKeyOf(control->objectName());
            if (!key)
                continue;
            Watched& watched = watched_[control];
            watched.key = key->toString();
            if (const QStringView name = CaptionControlOf(*key); !name.isEmpty())
                watched.captionButton = mainWindow->findChild<QAbstractButton*>(name.toString());
            Describe(control, watched);
        }
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* control = static_cast<QWidget*>(object);
        if (event->type() == QEvent::MouseMove)
            return MouseMove(control, *static_cast<QMouseEvent*>(event));
        // A Select button's texts follow its caption, which its panel changes
        // without an event of its own; a repaint follows each change, and a
        // screen reader comes by way of the focus or the pointer.
        switch (event->type()) {
        case QEvent::Paint:
        case QEvent::Show:
        case QEvent::FocusIn:
        case QEvent::Enter:
            if (const auto found = watched_.find(object); found != watched_.end()
                && found->captionButton && found->captionButton->text() != found->describedCaption)
                Describe(control, *found);
            break;
        default:
            break;
        }
        return false;
    }

private:
    struct Watched {
        QString key;
        QPointer<QAbstractButton> captionButton; // for a key with a row per caption
        QString describedCaption;
    };

    // True when the move is used up here.
    bool MouseMove(QWidget* control, const QMouseEvent& move)
    {
        // A disabled control gets no moves of its own (a disabled button
        // would swallow them): the pointer over it is over its panel.
        QWidget* owner = control;
        while (owner && !owner->isEnabled())
            owner = owner->parentWidget();
        if (owner != control) {
            if (owner)
                Hover(owner, move);
            return true;
        }
        // A panel gets the move again after a control on it has passed it on;
        // the control under the pointer owns it then, and one that sends
        // nothing leaves the panel as it is.
        const QWidget* child = control->childAt(move.position().toPoint());
        if (!child || !child->isEnabled())
            Hover(control, move);
        return false;
    }

    void Hover(QWidget* control, const QMouseEvent& move)
    {
        const auto found = watched_.find(control);
        if (found == watched_.end() || (move.modifiers() & kFreezingKeys) || !panel_)
            return;
        panel_->QHelp(found->key);
    }

    static void Describe(QWidget* control, Watched& watched)
    {
        watched.describedCaption = watched.captionButton ? watched.captionButton->text() : QString();
        const std::optional<HelpText> text = HelpTextFor(watched.key, watched.describedCaption);
        if (!text || text->body.isEmpty())
            return;
        control->setAccessibleDescription(text->body);
        // A control named by its panel (what it acts on) keeps that name.
        if (!qobject_cast<QAbstractButton*>(control) && !qobject_cast<QLabel*>(control)
            && control->accessibleName().isEmpty())
            control->setAccessibleName(text->title);
    }

    QPointer<HelpPanel> panel_;
    QHash<QObject*, Watched> watched_;
};

} // namespace

void WireQuickHelp(QWidget* mainWindow, HelpPanel* panel)
{
    new HoverHelp(mainWindow, panel);
}
