#pragma once
// Reset and Delete of a client throw away its charge records, the office's
// only itemized history of the account; the old account file is kept instead
// in the hidden folder ".archive" under the clients folder (never listed: the
// listings count files only), named by the client and the moment.

#include "core/disk/spot.h"
#include "core/values/data_set_names.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

class OpenDataSet; // core/disk/open_data_set.h

// A name in the archive of `tree`'s clients folder for the account file of
// `client` that nothing holds yet: "<client> <yyyy-MM-dd hh-mm-ss>.dat", with
// " (2)", " (3)"... added when that is taken; its path. Makes the archive
// folder beneath the open clients folder when it is missing. Throws
// DataFileError; a link in the folder's place is refused (ELOOP), so that
// nothing is written outside the data folder.
QString ArchivePathFor(OpenDataSet& tree, const QString& client, const QDateTime& moment);

// Gives the account file its archive name as a second name, so that it stays
// there whatever then happens to the account's own name, without a copy and
// without new disk space. Where the file system has no second names, the
// archive gets a copy of `content` (the file's whole content) instead. Throws
// DataFileError.
void KeepInArchive(const Spot& account, const Spot& archived, const QByteArray& content);

// Whether an account file holds anything worth keeping: anything but the 8
// zero bytes that Add writes.
bool IsWorthArchiving(const QByteArray& accountFile);

// What an archive file's name tells: the client and the moment its account
// was reset or deleted (local time). nullopt for a name ArchivePathFor does
// not give.
struct ArchivedName {
    QString client; // cut, as ArchivePathFor cuts a long name
    QDateTime moment;
};
std::optional<ArchivedName> ParseArchiveName(const QString& fileName);
