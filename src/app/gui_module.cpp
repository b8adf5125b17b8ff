// The window module's one export: the first copy's run from the application
// object on. Its core, widgets and message boxes are linked in and hidden;
// the request sets them up as the executable left its own.

#include "app/edit.h"
#include "app/gui_module_entry.h"
#include "app/startup.h"
#include "core/disk/data_file.h"
#include "core/values/global.h"
#include "widgets/message_box.h"

#include <QApplication>
#include <memory>

namespace {

int RunRequested(const GuiRequest& request)
{
    RestoreStart(request.start);
    QApplication app(*request.argc, request.argv);
    app.setApplicationName(QStringLiteral("fendrel"));
    app.setDesktopFileName(QStringLiteral("fendrel"));
    SetMessageTitle(kMessageTitle);
    SetAccessRefusedHandler(ShowLockMessage);

    std::unique_ptr<Edit> edit(OpenMainWindow(request.title));
    if (!edit)
        return 0;
    return app.exec();
}

} // namespace

extern "C" __attribute__((visibility("default"))) const GuiEntry fendrel_gui_entry{kGuiEntryVersion,
                                                                                 &RunRequested};
