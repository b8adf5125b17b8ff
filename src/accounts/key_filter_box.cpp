/*
 * Turns each key press into the characters it types and offers them to the box's key-press hook,
 * which may swallow the key; after every key release the key-up hook runs. Return becomes "\r",
 * Backspace "\b", Ctrl with a letter becomes its control character, and Delete becomes nothing.
 */
#include "accounts/key_filter_box.h"

#include "frame/controls.h"

#include <QKeyEvent>

QString TypedCharacters(const QKeyEvent& event)
{
    const int key = event.key();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QStringLiteral("\r");
    case Qt::Key_Backspace:
        return QStringLiteral("\b");
    case Qt::Key_Delete:
        return QString();
    default:
        break;
    }
    const Qt::KeyboardModifiers mods = event.modifiers();
    // Ctrl+A gives character 1; Ctrl+V gives character 22 (Key_V minus Key_A is 21, plus 1).
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier) && key >= Qt::Key_A
        && key <= Qt::Key_Z)
        return QString(QChar(key - Qt::Key_A + 1));
    return event.text();
}

KeyFilterBox::KeyFilterBox(QWidget* parent, const char* name, const QRect& twips, int maxLength)
    : QLineEdit(parent)
{
    setObjectName(QLatin1String(name));
    setGeometry(twips);
    setFont(ProgramFont());
    if (maxLength > 0)
        setMaxLength(maxLength);
}

void KeyFilterBox::keyPressEvent(QKeyEvent* event)
{
    const QString typed = TypedCharacters(*event);
    // An empty string, from Delete or a bare modifier, never reaches the hook and goes straight to
    // the line edit.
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
