#pragma once
// Where things live on this system: the per-user data folder, the user's name,
// and the program's own folder.

#include <QString>
#include <cstdint>
#include <functional>

// The special folder that holds per-user application data.
inline constexpr std::int32_t kAppDataFolder = 26;

// Full path of the special folder with that number, without a trailing '/',
// or the literal "<bad>" when the system has no such folder: the per-user
// data folder ($XDG_DATA_HOME, else $HOME/.local/share). Nothing is made.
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

// Name of the user the program runs as, or "" when the system cannot tell.
QString LogonUserName();

// The real folder of the running program file (links resolved), ending in '/'.
QString ProgramFolder();
