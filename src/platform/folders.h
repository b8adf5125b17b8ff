#pragma once
// Where things live on this system: the per-user data folder, the user's name,
// the program's own folder, and one-level folder making.

#include <QString>
#include <cstdint>
#include <functional>

// The special folder that holds per-user application data.
inline constexpr std::int32_t kAppDataFolder = 26;

// Full path of the special folder with that number, without a trailing '/',
// or the literal "<bad>" when the system has no such folder. The owner window
// is accepted for the callers' sake and not used here.
//
// The per-user data folder ($XDG_DATA_HOME, else $HOME/.local/share) is made
// when it is missing, each missing level with mode 0700, as the desktop's
// base-folder rules ask: a new account may not have it yet, and both programs
// build their data folder beneath it. Levels that exist keep their modes. A
// level that cannot be made is left to the first file opened beneath it to
// report.
QString GetSpecialFolder(std::int32_t folder, std::intptr_t ownerWindow);

// The same path as GetSpecialFolder, with nothing made: for a program that
// only looks at the data and must leave a missing folder missing.
QString SpecialFolderPath(std::int32_t folder);
// The same for a process whose environment variables `environment` gives
// ("" for one that is not set).
QString SpecialFolderPathIn(std::int32_t folder,
                            const std::function<QString(const char* name)>& environment);

// The environment variable ("XDG_DATA_HOME", or "HOME" when that one gives
// the folder) that names the per-user data folder in bytes that are not UTF-8
// text; "" when the name is whole text or no variable gives the folder. Paths
// are held as text, so such a folder has no name to reach it by: the programs
// refuse to start rather than make and use some other folder.
QString UndecodableDataHomeVariable();
// What the programs say when they refuse for that reason.
QString UndecodableDataHomeMessage(const QString& variable);

// Creates the folder named by `path` less its last character (the trailing
// '/'), one level only. Every failure is ignored.
void MakeFolder(const QString& path);

// Name of the user the program runs as, or "" when the system cannot tell.
QString LogonUserName();

// The real folder of the running program file (links resolved), ending in '/'.
QString ProgramFolder();
