/*
 * Shows quick-help texts and keeps its own look. QHelp looks up a key in the help table, passing
 * along the text of the button that the key names, and sets the bold title and the wrapped body
 * from the result. The panel paints itself a fixed yellow with black text. A mouse release on the
 * panel or on either label minimizes the main window.
 */
#include "help/help_panel.h"

#include "core/values/help_table.h"

#include <QAbstractButton>
#include <QMouseEvent>

namespace {

// The panel's light yellow and the text colour that goes with it, whatever
// the desktop's colour scheme: black on it reads at 19:1.
const QColor kHelpYellow(255, 255, 192);
const QColor kHelpText(0, 0, 0);

// Plain text, so a help string is never read as markup. A filled background, so the label shows
// the panel's yellow.
QLabel* MakeHelpLabel(QWidget* parent, const char* name, const QRect& twips, bool bold)
{
    QLabel* label = MakeCaption(parent, name, QString(), twips, bold);
    label->setTextFormat(Qt::PlainText);
    label->setAutoFillBackground(true);
    return label;
}

} // namespace

HelpPanel::HelpPanel(QWidget* parent) : Panel(parent, "Helpframe", TwipsRect(5256, 36, 4164, 2952),
            QStringLiteral("Quick Help"))
{
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, kHelpYellow);
    colours.setColor(QPalette::WindowText, kHelpText);
    setPalette(colours);

    HelpLabel[0] = MakeHelpLabel(this, "HelpLabel0", TwipsRect(108, 36, 3936, 228), true);
    HelpLabel[1] = MakeHelpLabel(this, "HelpLabel1", TwipsRect(108, 288, 3756, 4188), false);
    HelpLabel[1]->setWordWrap(true);
    for (QLabel* label : HelpLabel)
        label->installEventFilter(this);
}

void HelpPanel::QHelp(const QString& key)
{
    // The same key again returns at once, so the repeated moves over one control do no lookup.
    if (key == LastHelpKey)
        return;
    // The key is stored before the lookup, so an unknown key is not looked up again on the next
    // call.
    LastHelpKey = key;
    const std::optional<HelpText> text = HelpTextFor(key, CaptionFor(key));
    if (!text)
        return;
    HelpLabel[0]->setText(text->title);
    HelpLabel[1]->setText(text->body);
}

QString HelpPanel::CaptionFor(const QString& key) const
{
    // A key without a caption control gets an empty caption, and so does one whose button is not
    // found in the window.
    const QStringView control = CaptionControlOf(key);
    if (control.isEmpty())
        return QString();
    const auto* button = window()->findChild<const QAbstractButton*>(control.toString());
    return button ? button->text() : QString();
}

bool HelpPanel::eventFilter(QObject* watched, QEvent* event)
{
    // A release on either label ends here and never reaches the label. A release on the panel
    // itself comes through mouseReleaseEvent.
    if (event->type() == QEvent::MouseButtonRelease) {
        MinimizeProgram();
        return true;
    }
    return Panel::eventFilter(watched, event);
}

void HelpPanel::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    MinimizeProgram();
}

void HelpPanel::MinimizeProgram()
{
    // Minimizes the whole top-level window, not just the panel.
    window()->showMinimized();
}
