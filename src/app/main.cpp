#include "core/data_file.h"
#include "core/global.h"
#include "app/edit.h"
#include "widgets/message_box.h"
#include "app/startup.h"

#include <QApplication>
#include <memory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("fendrel"));
    app.setDesktopFileName(QStringLiteral("fendrel"));
    SetMessageTitle(kMessageTitle);
    SetAccessRefusedHandler(ShowLockMessage);

    std::unique_ptr<Edit> edit(Main());
    if (!edit)
        return 0;
    return app.exec();
}
