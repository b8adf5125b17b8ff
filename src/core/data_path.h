#pragma once
// The data folder rule that both programs follow.

#include <QString>

// Default root of the fallback data folder when the system gives no per-user
// data folder.
inline const QString kFallbackRoot = QStringLiteral("/home/");

// The data folder ("Tarvo Software/Quillet/" under the per-user data folder),
// ending in '/', making each level that is missing. `specialFolder` is the
// answer of GetSpecialFolder; when it is "<bad>", the fallback
// root + user (or "All Users") + "/.local/share/" is built level by level.
QString BuildDataPath(const QString& specialFolder, const QString& userName,
                      const QString& fallbackRoot = kFallbackRoot);
