// Opens the data file named by its argument the way the program does, with the
// program's own lock-message handler. A message box that appears is described
// on standard output (title, icon, buttons, text) and answered with OK.

#include "core/disk/data_file.h"
#include "support/ui_helpers.h"
#include "widgets/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    SetAccessRefusedHandler(ShowLockMessage);
    AnswerNextModal([](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box)
            return;
        std::printf("title=[%s]\nicon=%d\nbuttons=%d\ntext=[%s]\n",
                    box->windowTitle().toUtf8().constData(), static_cast<int>(box->icon()),
                    static_cast<int>(box->buttons().size()), box->text().toUtf8().constData());
        std::fflush(stdout);
        box->button(QMessageBox::Ok)->click();
    });
    try {
        OpenDataFile(QString::fromLocal8Bit(argv[1]));
    } catch (const DataFileError& error) {
        std::printf("error=%d\n", error.errorNumber());
        return 3;
    }
    std::printf("open succeeded\n");
    return 0;
}
