#pragma once
// The start-up's first half, which needs Qt Core alone (no application
// object, no display): shared state, data folders and the single-copy check.
// The program's own executable runs it before it loads the windows
// (app/gui_module_entry.h), so that a second start ends without them.

#include "core/values/data_path.h"

#include <QString>
#include <optional>

// Sets AppTitle, AppPath and UserName from the system.
void SetUpIdentity();

// Sets DataPath, StaffPath and ClientsPath and makes the folder tree one level
// at a time, each folder made private and flushed (core/disk/private_folder.h).
// `specialFolder` is SpecialFolderPath's answer ("<bad>" for none).
void SetUpDataFolders(const QString& specialFolder, const QString& fallbackRoot = kFallbackRoot);

// The title this copy's main window takes, or nullopt when another copy of
// the program is running (that copy has been brought forward).
std::optional<QString> FirstCopyTitle();

// Shared state, data folders and the single-copy check, before any data file
// is opened. The title this copy's main window takes, or nullopt when this
// copy must end because another one runs (that copy has been brought forward).
std::optional<QString> StartAsOnlyCopy();
