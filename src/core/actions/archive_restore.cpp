/*
 * Brings an archived account file back as a client. RestoreArchivedAccount checks the entry name,
 * reads the archived bytes through ReadArchived beneath the open data set, then chooses and checks
 * the client name. Only after that does it open an all-or-nothing journaled change that creates
 * the client file, raises Tot.dat and appends a history line. Every refusal from the name checks
 * returns through Refused, with no name and zero amounts, before any file is touched.
 */
#include "core/actions/archive_restore.h"

#include "core/actions/archive.h"
#include "core/actions/history.h"
#include "core/actions/new_entry_name.h"
#include "core/disk/data_file.h"
#include "core/disk/file_calls.h"
#include "core/disk/open_data_set.h"
#include "core/journal/journal.h"
#include "core/values/charge_records.h"
#include "core/values/data_name.h"
#include "core/values/layouts.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>

namespace {

ArchiveRestore Refused(const Refusal& why)
{
    return ArchiveRestore{why, QString(), Money{}, Money{}};
}

// The archived file `entry`, reached beneath the data set's folders: nullopt
// when there is none, nor anything but a file, in its place, or when the
// archive is reached only through a link. Throws DataFileError (Open, ELOOP
// for a link in its place).
std::optional<QByteArray> ReadArchived(OpenDataSet& tree, const DataFolders& folders,
                                       const QString& entry)
{
    // `path` is only for messages; `relative` is the same place measured from the data folder,
    // which is how the open data set reaches folders.
    const QString path = DataFileOf(folders.clients + kArchiveFolderName, entry);
    const QByteArray relative =
        QFile::encodeName(DataFileOf(DataFoldersIn(QString()).clients + kArchiveFolderName, entry));
    const int folder = tree.FolderOf(relative);
    if (folder < 0) {
        // A missing folder, a non-folder or a link on the way all mean there is no such archived
        // file.
        if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP)
            return std::nullopt;
        throw DataFileError(DataFileError::Action::Open, path, errno);
    }
    const QByteArray name = OpenDataSet::NameOf(relative);
    struct stat info {};
    if (FileCalls::FStatAt(folder, name, &info) != 0) {
        if (errno == ENOENT)
            return std::nullopt;
        throw DataFileError(DataFileError::Action::Open, path, errno);
    }
    // The entry is looked at without following it, so a link in its place is reported as ELOOP
    // instead of being read.
    if (S_ISLNK(info.st_mode))
        throw DataFileError(DataFileError::Action::Open, path, ELOOP);
    if (!S_ISREG(info.st_mode))
        return std::nullopt;
    const int fd = OpenSpot(Spot{folder, name, path}, O_RDONLY);
    if (fd < 0)
        throw DataFileError(DataFileError::Action::Open, path, errno);
    QByteArray content;
    // At most kLargestDataFile bytes are read; the close result is ignored, since the content is
    // already in hand.
    const int error =
        FileCalls::ReadFrom(fd, 0, kLargestDataFile, FileCalls::ReadTo::End, &content);
    (void)FileCalls::Close(fd);
    if (error != 0)
        throw DataFileError(DataFileError::Action::Read, path, error);
    return content;
}

} // namespace

ArchiveRestore RestoreArchivedAccount(const DataFolders& folders, const QString& entry,
                                      const QString& name, const QDateTime& moment)
{
    // Only a name in the archive itself, never a way out of it.
    if (entry.isEmpty() || entry.startsWith(QLatin1Char('.')) || entry.contains(QLatin1Char('/'))
        || entry.contains(QChar(0)))
        return Refused(Refusal(RefusalKind::NoArchivedAccount, entry));
    const QString archived = DataFileOf(folders.clients + kArchiveFolderName, entry);
    OpenDataSet tree(folders.data);
    const std::optional<QByteArray> content = ReadArchived(tree, folders, entry);
    if (!content)
        return Refused(Refusal(RefusalKind::NoArchivedAccount, entry));

    QString client = name;
    if (client.isEmpty()) {
        // `entry` comes without ".dat", so it is put back to parse the name as ArchivePathFor
        // gives it.
        const std::optional<ArchivedName> parsed = ParseArchiveName(entry + QStringLiteral(".dat"));
        if (!parsed)
            return Refused(Refusal(RefusalKind::ArchiveNamesNoClient, entry));
        client = parsed->client;
    }
    if (const Refusal refusal = CheckDataName(client, EntryKind::Client))
        return Refused(refusal.NameFirst(client));
    const QString path = DataFileOf(folders.clients, client);
    // Anything at all in that place, not only a file, refuses the name.
    if (LookAtDataFile(path).kind != DataEntry::Kind::Missing)
        return Refused(Refusal(RefusalKind::ClientExists, client));
    // One that differs only in letter case is refused as Add refuses it.
    if (const Refusal refusal = CheckNewName(folders.clients, client, EntryKind::Client))
        return Refused(refusal);
    // Only the size is checked here: a header plus whole records.
    if (!IsWholeAccount(content->size()))
        return Refused(Refusal(RefusalKind::DamagedArchivedAccount, archived));

    // The charges to date are the archived file's own header.
    ArchiveRestore done{Refusal(), client, DecodeMoney(*content), Money{}};
    AllOrNothing(tree, [&](JournaledChange& change) {
        // Inside the change the place is looked at again; if something appeared after the check
        // above, the change throws EEXIST rather than write over it.
        if (change.Keep(path))
            throw DataFileError(DataFileError::Action::Write, path, EEXIST);
        const std::optional<QByteArray> total = change.Keep(folders.TotalFile());
        // A missing Tot.dat counts as zero.
        const Money old = total ? FirstMoneyOf(*total) : Money{};
        const std::optional<Money> raised = AddMoney(old, done.charges);
        if (!raised) {
            // Returning before Begin writes nothing: the refusal comes back in `done`, its total
            // left at zero.
            done.refusal = Refusal(RefusalKind::TotalTooLarge);
            return; // refused before anything began
        }
        done.total = *raised;
        // The restored charges stand both as the line's amount and as the client's charges to
        // date, with the raised total.
        AppendHistory(change, folders.data, moment,
                      {HistoryLine{HistoryAction::RestoreClient, client, QString(), std::nullopt,
                                   done.charges, done.charges, done.total}});
        change.Begin();
        // Both files are written only after Begin, so the journal holds what it needs to put them
        // back.
        CreateDataFile(change.SpotOf(path), *content);
        OverwriteDataFile(change.SpotOf(folders.TotalFile()), EncodeMoney(*raised));
    });
    return done;
}
