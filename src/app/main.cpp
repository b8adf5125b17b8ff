#include "app/command_line.h"
#include "app/gui_module_entry.h"
#include "app/only_copy.h"
#include "core/values/global.h"

#include <cstdio>
#include <optional>

int main(int argc, char** argv)
{
    if (const std::optional<int> answered = AnswerCommandLine(argc, argv))
        return *answered;
    // A second copy hands over to the running one and ends before the
    // windows are loaded; only the first copy loads and runs them.
    const std::optional<QString> title = StartAsOnlyCopy();
    if (!title)
        return 0;
    QString problem;
    const GuiEntry* gui = LoadGuiEntry(Global::AppPath, &problem);
    if (!gui) {
        std::fprintf(stderr, "%s\n", GuiNotLoadedMessage(problem).toLocal8Bit().constData());
        return 1;
    }
    GuiRequest request;
    request.argc = &argc;
    request.argv = argv;
    request.title = *title;
    request.start = CapturedStart();
    return gui->run(request);
}
