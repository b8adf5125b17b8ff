/*
 * Both halves of the GuiEntry handshake. CapturedStart copies Global's six start values into a
 * StartState that travels in the GuiRequest, and RestoreStart writes them into the module's own
 * Global before anything else runs there. Loading and version checks are handed to the generic
 * module-entry code, described by kGuiModule; casting its answer back to GuiEntry relies on the
 * static_assert keeping version at offset 0.
 */
#include "app/gui_module_entry.h"

#include "core/values/global.h"
#include "platform/module_entry.h"

#include <cstddef>
#include <type_traits>

namespace {

// The loader reads the version as the entry's first member.
static_assert(std::is_standard_layout_v<GuiEntry> && offsetof(GuiEntry, version) == 0);

// The one description of the window module that both LoadGuiEntry and AcceptedGuiEntry check
// against: file, entry symbol, expected version and the name used in problems.
constexpr ModuleKind kGuiModule{kGuiModuleFile, kGuiEntryName, kGuiEntryVersion, "window module"};

} // namespace

StartState CapturedStart()
{
    return StartState{Global::AppTitle, Global::AppPath,   Global::UserName,
                      Global::DataPath, Global::StaffPath, Global::ClientsPath};
}

void RestoreStart(const StartState& state)
{
    Global::AppTitle = state.appTitle;
    Global::AppPath = state.appPath;
    Global::UserName = state.userName;
    Global::DataPath = state.dataPath;
    Global::StaffPath = state.staffPath;
    Global::ClientsPath = state.clientsPath;
}

const GuiEntry* AcceptedGuiEntry(const GuiEntry* entry, const QString& path, QString* problem)
{
    return static_cast<const GuiEntry*>(AcceptedModuleEntry(entry, kGuiModule, path, problem));
}

const GuiEntry* LoadGuiEntry(const QString& programFolder, QString* problem)
{
    return static_cast<const GuiEntry*>(LoadModuleEntry(programFolder, kGuiModule, problem));
}

QString GuiNotLoadedMessage(const QString& problem)
{
    return QStringLiteral("fendrel: the program's windows cannot be loaded: %1").arg(problem);
}
