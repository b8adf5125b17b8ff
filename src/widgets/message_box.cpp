/*
 * Shows modal message boxes with one shared, changeable title and plain-text bodies, owned by the
 * active window and given the program's title bar where the platform needs it.
 */
#include "widgets/message_box.h"

#include "core/values/program_title.h"
#include "widgets/own_title_bar.h"

#include <QApplication>

namespace {

QString& Title()
{
    // Set once on the first call; SetMessageTitle overwrites it for every later box.
    static QString title = kMessageTitle;
    return title;
}

QWidget* Owner()
{
    // Null when none of the program's windows is active; the box then has no owner.
    return QApplication::activeWindow();
}

} // namespace

void SetMessageTitle(const QString& title)
{
    Title() = title;
}

QString MessageTitle()
{
    return Title();
}

void ShowMessage(const QString& text, QMessageBox::Icon icon)
{
    QMessageBox box(icon, Title(), text, QMessageBox::Ok, Owner());
    box.setTextFormat(Qt::PlainText);
    AddOwnTitleBarWhereNeeded(&box);
    box.exec();
}

bool AskOkCancel(const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, Title(), text, QMessageBox::Ok | QMessageBox::Cancel,
                    Owner());
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Cancel);
    AddOwnTitleBarWhereNeeded(&box);
    return box.exec() == QMessageBox::Ok;
}

void ShowLockMessage(const QString& text)
{
    ShowMessage(text, QMessageBox::Warning);
}
