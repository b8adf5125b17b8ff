// The billing program as the end-to-end print test drives it: the program's own
// start-up and windows, used as a person would. It releases the mouse on the
// Itemize button named by its argument (0, 1 or 2), presses and releases Print
// in the listing window, closes the window with Close and ends. On standard
// output: "message <base64 of the text>" for each message box (answered with
// OK), then "printed" once Print has returned.
//
// A test program only: the shipped program has no way to be driven like this.

#include "accounts/client_panel.h"
#include "accounts/staff_panel.h"
#include "app/edit.h"
#include "app/startup.h"
#include "app/totals_panel.h"
#include "core/disk/data_file.h"
#include "core/values/global.h"
#include "listings/lister.h"
#include "widgets/message_box.h"
#include "widgets/release_button.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <cstdio>
#include <memory>

namespace {

void Say(const QByteArray& line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void Release(QWidget* widget)
{
    const QPoint at = widget->rect().center();
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, at);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("fendrel"));
    SetMessageTitle(kMessageTitle);
    SetAccessRefusedHandler(ShowLockMessage);
    const int index = argc > 1 ? QByteArray(argv[1]).toInt() : 1;

    std::unique_ptr<Edit> edit(Main());
    if (!edit)
        return 3;
    // The printing module is the program's, in the program folder.
    Global::AppPath = QStringLiteral(FENDREL_PROGRAM_DIR);

    // Two timers: a message box may open while Print runs inside the other one.
    QTimer messages;
    QObject::connect(&messages, &QTimer::timeout, &messages, [] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box && box->isVisible()) {
                Say("message " + box->text().toUtf8().toBase64());
                box->button(QMessageBox::Ok)->click();
            }
        }
    });
    messages.start(20);

    QPointer<Lister> printedIn;
    QTimer listing;
    QObject::connect(&listing, &QTimer::timeout, &listing, [&printedIn] {
        auto* lister = qobject_cast<Lister*>(QApplication::activeModalWidget());
        if (!lister || lister == printedIn)
            return;
        printedIn = lister;
        Release(lister->Print);
        Say("printed");
        lister->Close->click();
    });
    listing.start(20);

    QTimer::singleShot(0, edit.get(), [&] {
        QWidget* button = index == 0   ? static_cast<QWidget*>(edit->ClientFrame->Itemize0)
                          : index == 1 ? static_cast<QWidget*>(edit->StaffFrame->Itemize1)
                                       : static_cast<QWidget*>(edit->TotalFrame->Itemize2);
        Release(button);
        app.quit();
    });
    return app.exec();
}
