#pragma once
// The billing program's windows live in a module of their own beside the
// program, loaded by the first copy once the single-copy check has passed
// (app/only_copy.h): the program's executable needs Qt Core alone, so that a
// second start, which only brings the running copy forward, loads no GUI
// library.
//
// The executable and the module meet in one place: the GuiEntry below. The
// module binds to none of the executable's code and keeps its own shared
// state (core/values/global.h): the request hands over what the first half
// of the start has set.

#include <QString>

// Raised whenever GuiRequest, StartState, GuiEntry (but its first member) or
// what the entry does with them changes: a module built against another
// layout is refused, never called.
inline constexpr int kGuiEntryVersion = 1;

// The shared state the first half of the start sets (Global's paths and
// identity), as it stands when the windows are loaded.
struct StartState {
    QString appTitle;
    QString appPath;
    QString userName;
    QString dataPath;
    QString staffPath;
    QString clientsPath;
};

// Global's state now, and Global set back to `state`: each side calls these
// on its own copy.
StartState CapturedStart();
void RestoreStart(const StartState& state);

// The program's run from the application object on, as the executable hands
// it over. `argc` and `argv` are main's own: the application object keeps
// them for its life.
struct GuiRequest {
    int* argc = nullptr;
    char** argv = nullptr;
    QString title; // the main window's, from the single-copy check
    StartState start;
};

// The program's exit status once its windows are closed.
using GuiFunction = int (*)(const GuiRequest& request);

struct GuiEntry {
    int version; // stays the first member in every version, so it can be checked
    GuiFunction run;
};

// The module's file under the program folder (beside the printing module, out
// of the linker's search), and the name of its entry.
inline constexpr char kGuiModuleFile[] = "plugins/fendrel-gui.so";
inline constexpr char kGuiEntryName[] = "fendrel_gui_entry";

// The entry of the module under `programFolder` (ending in '/'), loaded for
// the rest of the run with every symbol bound at once; nullptr with the reason
// in `problem` when it cannot be loaded, has no entry or is of another version
// than kGuiEntryVersion.
const GuiEntry* LoadGuiEntry(const QString& programFolder, QString* problem);

// `entry` when it is of kGuiEntryVersion; otherwise nullptr with the reason
// (naming the module's file `path`) in `problem`.
const GuiEntry* AcceptedGuiEntry(const GuiEntry* entry, const QString& path, QString* problem);

// The line standard error gets when the windows cannot be loaded.
QString GuiNotLoadedMessage(const QString& problem);
