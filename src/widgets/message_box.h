#pragma once
// Message boxes carry the program's title and nothing the caller did not ask for.

#include <QMessageBox>
#include <QString>

// The title of every message box; the billing program's by default.
void SetMessageTitle(const QString& title);
QString MessageTitle();

// An OK box, with no icon unless one is given.
void ShowMessage(const QString& text, QMessageBox::Icon icon = QMessageBox::NoIcon);

// An OK / Cancel box: OK is the default, Esc answers Cancel. True for OK.
bool AskOkCancel(const QString& text);

// Shows the lock message with the warning icon; installed as the data files'
// refused-access handler (the program ends after it).
void ShowLockMessage(const QString& text);
