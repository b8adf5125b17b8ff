#pragma once
// A dialog that no key closes: it has neither a default nor a cancel button,
// so Esc, Enter and Return do nothing in it; only its own buttons (and, where
// it has one, the close box) close it.

#include <QDialog>

class KeylessDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
