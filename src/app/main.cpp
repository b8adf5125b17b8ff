#include "app/command_line.h"
#include "app/edit.h"
#include "app/startup.h"
#include "core/disk/data_file.h"
#include "core/values/global.h"
#include "widgets/message_box.h"

#include <QApplication>
#include <memory>
#include <optional>

int main(int argc, char** argv)
{
    if (const std::optional<int> answered = AnswerCommandLine(argc, argv))
        return *answered;
    // A second copy hands over to the running one and ends before the
    // display is reached; only the first copy builds the GUI.
    const std::optional<QString> title = StartAsOnlyCopy();
    if (!title)
        return 0;
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("fendrel"));
    app.setDesktopFileName(QStringLiteral("fendrel"));
    SetMessageTitle(kMessageTitle);
    SetAccessRefusedHandler(ShowLockMessage);

    std::unique_ptr<Edit> edit(OpenMainWindow(*title));
    if (!edit)
        return 0;
    return app.exec();
}
