#pragma once
// The data folder rule that both programs follow.

#include "core/values/data_set_names.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The folders of one data set, each ending in '/'.
struct DataFolders {
    QString data;    // Tot.dat and the journal
    QString clients; // data + kClientsFolder
    QString staff;   // data + kStaffFolder

    QString TotalFile() const { return data + kTotalFileName; }
};

// The folders of the data set in `dataFolder` (ending in '/').
inline DataFolders DataFoldersIn(const QString& dataFolder)
{
    return DataFolders{dataFolder, dataFolder + kClientsFolder, dataFolder + kStaffFolder};
}

// Default root of the fallback data folder when the system gives no per-user
// data folder.
inline const QString kFallbackRoot = QStringLiteral("/home/");

// The data folder ("Tarvo Software/Quillet/" under the per-user data folder
// `specialFolder`, SpecialFolderPath's answer), ending in '/', with no level
// made (core/disk/private_folder.h makes them). When `specialFolder` is
// "<bad>": the fallback root + user (or "All Users") + "/.local/share/"
// beneath it.
QString DataPathWithin(const QString& specialFolder, const QString& userName,
                       const QString& fallbackRoot = kFallbackRoot);

// A path inside the data folder: relative, with no empty, "." or ".." part,
// so that a journal, whatever it holds, never reaches outside the folder.
bool IsInsideName(const QByteArray& relative);
// `path` as a path within `dataFolder`; nullopt when it is not inside it.
std::optional<QByteArray> RelativeTo(const QString& dataFolder, const QString& path);
QString PathOf(const QString& dataFolder, const QByteArray& relative);
