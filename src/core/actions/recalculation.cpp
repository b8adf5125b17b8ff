#include "core/actions/recalculation.h"

#include "core/actions/history.h"
#include "core/actions/rate_book.h"
#include "core/disk/data_file.h"
#include "core/disk/file_calls.h"
#include "core/disk/open_data_set.h"
#include "core/journal/journal.h"
#include "core/values/data_name.h"
#include "core/values/layouts.h"

#include <QFile>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>

namespace {

// The run's hidden folder: each new account file waits there as "<n>.new"
// until all of them are on disk; each old one stands there as "<n>.old" (its
// second name, core/journal/journal.h) until the change commits. No listing counts
// them, and the next start removes whatever a stopped run left.
class WaitingRoom {
public:
    // Makes the folder afresh beneath the open clients folder, emptied of
    // what an earlier run left. A failure to make it names the clients
    // folder, which is what the user knows.
    WaitingRoom(OpenDataSet& tree, const DataFolders& folders)
        : clients_(folders.clients)
    {
        RemoveRecalculationLeftovers(tree);
        clientsFolder_ = tree.Folder(QFile::encodeName(kClientsFolder.chopped(1)));
        if (clientsFolder_ < 0
            || FileCalls::MakeFolderAt(clientsFolder_,
                                       QFile::encodeName(kRecalculationFolder.chopped(1)), 0700)
                   != 0)
            throw DataFileError(DataFileError::Action::Write, clients_, errno);
        folder_ = tree.Folder(QFile::encodeName(kClientsFolder + kRecalculationFolder.chopped(1)));
        if (folder_ < 0)
            throw DataFileError(DataFileError::Action::Write, clients_, errno);
    }

    // The open clients folder, which holds the account files.
    int ClientsFolder() const { return clientsFolder_; }

    // The number of a replaced account in the folder's names.
    static QByteArray Number(std::size_t number)
    {
        return QByteArray::number(static_cast<qulonglong>(number));
    }
    // The name of new file `number` in the folder.
    static QByteArray NewName(const QByteArray& number) { return number + ".new"; }
    // Where the second name of old file `number` goes (its path names
    // nothing), and that name as a path within the data folder.
    Spot OldSpot(const QByteArray& number) const { return Spot{folder_, number + ".old", {}}; }
    QByteArray OldRelative(const Spot& old) const
    {
        return clientsRelative_ + waitingRelative_ + old.name;
    }
    // The clients folder as a path within the data folder ("Clients/").
    const QByteArray& ClientsRelative() const { return clientsRelative_; }

    // Writes the new content of `account` as new file `name`, not flushed
    // yet (Flush does that for all of them). Failures name the account file.
    void Write(const QByteArray& name, const QByteArray& content, const QString& account) const
    {
        const int fd =
            FileCalls::OpenAt(folder_, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
        if (fd < 0)
            throw DataFileError(DataFileError::Action::Write, account, errno);
        int error = FileCalls::WriteAllAt(fd, content, 0);
        if (FileCalls::Close(fd) != 0 && error == 0)
            error = errno;
        if (error != 0)
            throw DataFileError(DataFileError::Action::Write, account, error);
    }

    // Gives new file `name` the account's place at `account`.
    void Rename(const QByteArray& name, const Spot& account) const
    {
        if (FileCalls::RenameAt(folder_, name, account.folder, account.name) != 0)
            throw DataFileError(DataFileError::Action::Write, account.path, errno);
    }

    // Puts every new file, and every second name made in the folder, on the
    // disk: one flush of the file system instead of one for each file, which
    // bench/recalc_bench measures at about a third of the time. Nothing else
    // the run writes needs it: with no new file it is left out.
    void Flush() const
    {
        if (FileCalls::SyncFs(folder_) != 0)
            throw DataFileError(DataFileError::Action::Write, clients_, errno);
    }

private:
    QString clients_;
    const QByteArray clientsRelative_ = QFile::encodeName(kClientsFolder);
    const QByteArray waitingRelative_ = QFile::encodeName(kRecalculationFolder);
    int clientsFolder_ = -1; // held by the data set
    int folder_ = -1;        // held by the data set
};

struct Replacement {
    QByteArray waiting; // its name in the run's folder
    Spot account;
};

// An account file as the run reaches it: beneath the open clients folder,
// and as a path within the data folder, as the journal names it.
struct AccountFile {
    Spot spot;
    QByteArray relative;
};
AccountFile AccountAt(JournaledChange& change, const WaitingRoom& room, const QString& path,
                      const QString& fileName)
{
    QByteArray name = QFile::encodeName(fileName);
    QByteArray relative = room.ClientsRelative() + name;
    // A name no listing gives is reached, or refused, as any path is.
    if (name.contains('/') || !IsInsideName(relative))
        return {change.SpotOf(path), std::move(relative)};
    return {Spot{room.ClientsFolder(), std::move(name), path}, std::move(relative)};
}

DataFileError TooLarge(const QString& path, const DataFolders& folders)
{
    DataFileError error(DataFileError::Action::Write, path, EOVERFLOW);
    error.SetFault(path == folders.TotalFile()
                       ? QStringLiteral("The charges of all clients add up to more than the "
                                        "program can hold.")
                       : QStringLiteral("The charges in the data file \"%1\" add up to more than "
                                        "the program can hold.")
                             .arg(path));
    return error;
}

// Recalculation's wording: failures on its hidden files are told as the
// clients folder's, and the outcome speaks of bills.
void WordForRecalculation(DataFileError& error, const DataFolders& folders)
{
    if (!error.HasOwnFault())
        error.SetFault(error.path() == folders.clients
                           ? QStringLiteral("The data files in \"%1\" cannot be written: %2.")
                                 .arg(error.path(),
                                      QString::fromLocal8Bit(std::strerror(error.errorNumber())))
                           : error.PlainFault());
    error.SetOutcome(QStringLiteral("No bill was recalculated."));
}

// What a run leaves once it has ended either way; the next start removes what
// cannot be removed now, and the run's outcome stands either way.
void RemoveQuietly(OpenDataSet& tree) noexcept
{
    try {
        RemoveRecalculationLeftovers(tree);
    } catch (const DataFileError&) {
    }
}

} // namespace

Recalculation RecalculateBills(const DataFolders& folders, const QStringList& clientFiles,
                               const QString& clientName, const QDateTime& moment)
{
    Recalculation result;
    OpenDataSet tree(folders.data, OpenDataSet::MayBeMissing{});
    try {
        AllOrNothing(tree, [&](JournaledChange& change) {
            const WaitingRoom room(tree, folders);
            RateBook rates(folders.staff);
            std::vector<Replacement> replacements;
            std::vector<HistoryLine> lines;
            Money total{};
            for (const QString& fileName : clientFiles) {
                const QString path = folders.clients + fileName;
                AccountFile account = AccountAt(change, room, path, fileName);
                const std::optional<QByteArray> old = ReadDataFile(account.spot);
                if (!old)
                    continue; // gone since the listing
                const std::optional<RepricedAccount> repriced = RepriceAccount(*old, rates);
                if (!repriced)
                    throw TooLarge(path, folders);
                const std::optional<Money> added = AddMoney(total, repriced->sum);
                if (!added)
                    throw TooLarge(folders.TotalFile(), folders);
                total = *added;
                if (repriced->content != *old) {
                    const QByteArray number = WaitingRoom::Number(replacements.size());
                    const Spot kept = room.OldSpot(number);
                    change.KeepLinked(account.spot, std::move(account.relative), kept,
                                      room.OldRelative(kept), *old);
                    QByteArray waiting = room.NewName(number);
                    room.Write(waiting, repriced->content, path);
                    replacements.push_back({std::move(waiting), std::move(account.spot)});
                    lines.push_back(RecalculationLine(fileName, *old, repriced->sum));
                }
                result.clients.push_back({fileName, repriced->sum});
                if (DisplayNameOf(fileName) == clientName)
                    result.clientNameBill = repriced->sum;
            }
            QStringList emptyRates;
            for (const QString& rateFile : rates.EmptyRateFiles()) {
                const std::optional<QByteArray> now = change.Keep(rateFile);
                if (now && now->isEmpty())
                    emptyRates.append(rateFile);
            }
            change.Keep(folders.TotalFile());
            if (!replacements.empty())
                room.Flush();
            for (HistoryLine& line : lines)
                line.total = total;
            AppendHistory(change, folders.data, moment, lines);

            change.Begin();
            for (const Replacement& next : replacements)
                room.Rename(next.waiting, next.account);
            OverwriteDataFile(change.SpotOf(folders.TotalFile()), EncodeMoney(total));
            for (const QString& rateFile : emptyRates)
                RemoveDataFile(change.SpotOf(rateFile));
            result.total = total;
        });
    } catch (DataFileError& error) {
        // With the undo pending, the old files kept in the folder are still
        // needed: the next start puts them back and then removes the folder.
        if (!error.undoPending())
            RemoveQuietly(tree);
        WordForRecalculation(error, folders);
        throw;
    }
    RemoveQuietly(tree);
    return result;
}

namespace {

// Removes everything in the folder `relative` (beneath the data set's
// folders), the folders in it with all they hold: a link goes itself, never
// what it leads to. `shown` names the folder in messages.
void EmptyFolder(OpenDataSet& tree, const QByteArray& relative, const QString& shown)
{
    const int fd = tree.Folder(relative);
    std::vector<DataEntry> entries;
    if (const int error = fd < 0 ? errno : FileCalls::ReadFolderAt(fd, &entries))
        throw DataFileError(DataFileError::Action::Read, shown, error);
    // By the names' own bytes: a name that is not UTF-8 goes as well.
    for (const DataEntry& entry : entries) {
        const QString path = shown + QFile::decodeName(entry.name);
        struct stat info {};
        if (entry.kind != DataEntry::Kind::File && FileCalls::FStatAt(fd, entry.name, &info) == 0
            && S_ISDIR(info.st_mode)) {
            EmptyFolder(tree, relative + '/' + entry.name, path + QLatin1Char('/'));
            if (FileCalls::RemoveFolderAt(fd, entry.name) != 0 && errno != ENOENT)
                throw DataFileError(DataFileError::Action::Delete, path, errno);
            continue;
        }
        if (FileCalls::UnlinkAt(fd, entry.name) != 0 && errno != ENOENT)
            throw DataFileError(DataFileError::Action::Delete, path, errno);
    }
}

} // namespace

void RemoveRecalculationLeftovers(OpenDataSet& tree)
{
    const QString folder = DataFoldersIn(tree.DataFolder()).clients + kRecalculationFolder;
    const QByteArray clientsName = QFile::encodeName(kClientsFolder.chopped(1));
    const QByteArray name = QFile::encodeName(kRecalculationFolder.chopped(1));
    const int clients = tree.Folder(clientsName);
    if (clients < 0) {
        // No clients folder, or not one: nothing to remove.
        if (errno == ENOENT || errno == ENOTDIR)
            return;
        throw DataFileError(DataFileError::Action::Delete, folder, errno);
    }
    // The folder, and every folder in it, goes: the data set keeps none of
    // them open for the run that makes it afresh.
    tree.Forget(clientsName + '/' + name);
    if (FileCalls::RemoveFolderAt(clients, name) == 0 || errno == ENOENT)
        return;
    if (errno == ENOTDIR) {
        // The name holds a file or a link someone put there: that goes (the
        // link itself, never what it leads to), so that the run's folder can
        // be made.
        if (FileCalls::UnlinkAt(clients, name) != 0 && errno != ENOENT)
            throw DataFileError(DataFileError::Action::Delete, folder, errno);
        return;
    }
    if (errno != ENOTEMPTY && errno != EEXIST)
        throw DataFileError(DataFileError::Action::Delete, folder, errno);
    EmptyFolder(tree, clientsName + '/' + name, folder);
    tree.Forget(clientsName + '/' + name);
    if (FileCalls::RemoveFolderAt(clients, name) != 0 && errno != ENOENT)
        throw DataFileError(DataFileError::Action::Delete, folder, errno);
}
