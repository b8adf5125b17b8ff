/*
 * Turns key presses into the character codes the program's filters expect, and lets a line edit's
 * owner act on each key before the box does. keyPressEvent gets the text from TypedCharacters and
 * offers it to the press handler; the QLineEdit handles the key only when there is no text, no
 * handler, or the handler returns false. Releases always reach the QLineEdit first, then the
 * key-up handler.
 */
#include "widgets/key_filter_box.h"

#include "widgets/controls.h"
#include "widgets/program_accessibility.h"

#include <QKeyEvent>

QString TypedCharacters(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers mods = event.modifiers();
    // AltGr arrives as Ctrl+Alt and types plain characters.
    const bool control = (mods & Qt::ControlModifier) && !(mods & Qt::AltModifier);
    const int key = event.key();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Ctrl+Enter gives a line feed and plain Enter a carriage return; Ctrl+Backspace likewise
        // gives DEL (0x7f) instead of "\b".
        return control ? QStringLiteral("\n") : QStringLiteral("\r");
    case Qt::Key_Backspace:
        return control ? QStringLiteral("\x7f") : QStringLiteral("\b");
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
        return QString();
    default:
        break;
    }
    // Letters map in alphabet order: Ctrl+A is 1, Ctrl+V is Key_V - Key_A + 1 = 22.
    if (control && key >= Qt::Key_A && key <= Qt::Key_Z)
        return QString(QChar(key - Qt::Key_A + 1));
    const QString text = event.text();
    // With Ctrl held every key that types something types a control character.
    if (control && !text.isEmpty() && text.at(0).unicode() >= u' ')
        return QString(QChar(text.at(0).unicode() & 0x1F));
    return text;
}

KeyFilterBox::KeyFilterBox(QWidget* parent, const char* name, const QRect& twips, int maxLength)
    : QLineEdit(parent)
{
    InstallProgramAccessibility();
    setObjectName(QLatin1String(name));
    setGeometry(twips);
    setFont(ProgramFont());
    if (maxLength > 0)
        setMaxLength(maxLength);
}

void KeyFilterBox::keyPressEvent(QKeyEvent* event)
{
    const QString typed = TypedCharacters(*event);
    // Keys that type nothing, such as arrows and Tab, skip the handler and still move the caret or
    // the focus.
    if (!typed.isEmpty() && keyPress_ && keyPress_(typed)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void KeyFilterBox::keyReleaseEvent(QKeyEvent* event)
{
    QLineEdit::keyReleaseEvent(event);
    if (keyUp_)
        keyUp_();
}
