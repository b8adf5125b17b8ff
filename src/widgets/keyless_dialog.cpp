/*
 * Swallows Esc, Enter and Return so QDialog's own close and default-button handling never sees
 * them.
 */
#include "widgets/keyless_dialog.h"

#include <QKeyEvent>

void KeylessDialog::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}
