/*
 * Reprices every listed account file, swaps the new contents in and reports what reached the disk,
 * plus the start-up path that finishes a stopped run. RecalculateBills places the marker, reads
 * each file through slot 1, reprices it with RepriceAccount against the RateBook and writes
 * changed content to a numbered waiting file through slot 2. One file-system flush precedes the
 * renames that replace the account files, and empty rate files are deleted only after every rename
 * succeeded. Failures become a Recalculation naming the file, after which unrenamed waiting files
 * are removed and the total is summed again from the headers on disk. The caller then writes
 * Tot.dat and calls EndRecalculation, which RepairInterruptedRecalculation also ends with.
 */
#include "core/recalculation.h"

#include "core/data_file.h"
#include "core/layouts.h"
#include "core/rate_book.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// New contents wait under these hidden names in the clients folder, numbered,
// until all of them are on disk. No listing counts them.
const QString kWaitingPrefix = QStringLiteral(".recalc-");

QString WaitingName(std::size_t number)
{
    // The number is the file's index in the run's waiting list, so 3 gives ".recalc-3.tmp" and no
    // two files of one run share a name.
    return kWaitingPrefix + QString::number(number) + QStringLiteral(".tmp");
}

// A sum that leaves Money's range; `path` is the file whose charges it adds up.
struct TooLarge {
    QString path;
};

QByteArray Encoded(const QString& path)
{
    return QFile::encodeName(path);
}

// Makes a folder's entries (new names, removed names) last across a power
// cut; a failure costs only that, so it is not reported.
void SyncFolder(const QString& folder)
{
    const int fd = ::open(Encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
}

// Puts everything written to the folder's file system on disk: one flush for
// all the waiting files instead of one for each.
void FlushFileSystem(const QString& folder)
{
    const int fd = ::open(Encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw DataFileError(DataFileError::Action::Write, folder, errno);
    const int result = ::syncfs(fd);
    // errno is saved before close, which could overwrite it and lose the reason syncfs gave.
    const int error = errno;
    ::close(fd);
    if (result != 0)
        throw DataFileError(DataFileError::Action::Write, folder, error);
}

void RemoveWaitingFiles(const QString& clientsFolder)
{
    DIR* dir = ::opendir(Encoded(clientsFolder).constData());
    if (!dir)
        return;
    const QByteArray prefix = Encoded(kWaitingPrefix);
    while (const dirent* entry = ::readdir(dir)) {
        // Compares only the prefix's length, so any name beginning with it matches; unlinkat works
        // relative to the open folder, and each failure is ignored.
        if (std::strncmp(entry->d_name, prefix.constData(), static_cast<size_t>(prefix.size())) == 0)
            (void)::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

bool Exists(const QString& path)
{
    struct stat info {};
    // lstat, so a symbolic link counts as present without being followed.
    return ::lstat(Encoded(path).constData(), &info) == 0;
}

void PlaceMarker(const RecalculationFolders& folders)
{
    const QString marker = folders.data + kRecalculationMarker;
    // A marker left by a run that was stopped may have waiting files beside it.
    if (Exists(marker))
        RemoveWaitingFiles(folders.clients);
    // Opening the marker makes it exist; syncing the data folder makes its name last before any
    // waiting file is written.
    OpenDataFile2(marker);
    Slot(2).Close();
    SyncFolder(folders.data);
}

// Writes the new content of the account file `target` under a waiting name.
// Failures name the account file, which is what the user knows.
void WriteWaitingFile(const QString& waiting, const QByteArray& content, const QString& target)
{
    OpenDataFile2(waiting);
    DataSlot& slot = Slot(2);
    try {
        slot.Write(content);
        // Setting the length after writing cuts off any longer content already under this waiting
        // name.
        slot.SetLength(content.size());
    } catch (const DataFileError& error) {
        slot.Close();
        // Keeps the action and error number but names the account file instead of the waiting
        // file.
        throw DataFileError(error.action(), target, error.errorNumber());
    }
    slot.Close();
}

QByteArray ReadWhole(const QString& path)
{
    OpenDataFile(path);
    DataSlot& slot = Slot(1);
    const QByteArray bytes = slot.Read(slot.Length());
    slot.Close();
    return bytes;
}

// Deletes a rate file that is still there, regular and empty; a rate file
// that someone filled meanwhile is a rate again and stays.
void DeleteEmptyRateFile(const QString& path)
{
    struct stat info {};
    const QByteArray name = Encoded(path);
    // lstat does not follow links, so a link, a folder or a file with any bytes in it stays.
    if (::lstat(name.constData(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0)
        (void)::unlink(name.constData());
}

QString ActionText(DataFileError::Action action)
{
    switch (action) {
    case DataFileError::Action::Open: return QStringLiteral("cannot be opened");
    case DataFileError::Action::Read: return QStringLiteral("cannot be read");
    case DataFileError::Action::Write: return QStringLiteral("cannot be written");
    case DataFileError::Action::Delete: return QStringLiteral("cannot be deleted");
    }
    // Reached only for a value outside the enumeration.
    return QString();
}

QString FailureText(const DataFileError& error, const RecalculationFolders& folders, bool partly)
{
    const QString reason = QString::fromLocal8Bit(std::strerror(error.errorNumber()));
    // Only FlushFileSystem fails with the clients folder itself as the path, so that failure is
    // worded as one for the whole folder.
    const QString what = error.path() == folders.clients
        ? QStringLiteral("The data files in \"%1\" cannot be written: %2.").arg(error.path(), reason)
        : QStringLiteral("The data file \"%1\" %2: %3.")
              .arg(error.path(), ActionText(error.action()), reason);
    if (!partly)
        return what + QStringLiteral("\r\n\r\nNo bill was recalculated.");
    return what
         + QStringLiteral("\r\n\r\nThe bills of the files listed before it were recalculated; "
                          "it and the files after it were left as they were.");
}

QString TooLargeText(const TooLarge& tooLarge, const RecalculationFolders& folders)
{
    // The Tot.dat path is the mark RecalculateBills throws when the grand total, not one account,
    // leaves Money's range.
    if (tooLarge.path == folders.data + QStringLiteral("Tot.dat"))
        return QStringLiteral("The charges of all clients add up to more than the program can "
                              "hold.\r\n\r\nNo bill was recalculated.");
    return QStringLiteral("The charges in the data file \"%1\" add up to more than the program "
                          "can hold.\r\n\r\nNo bill was recalculated.")
        .arg(tooLarge.path);
}

// An account file of the run: its sum, and the waiting file that holds its new
// content (none when the content does not change).
struct Account {
    QString fileName;
    Money sum;
    std::optional<std::size_t> waiting;
};

struct Waiting {
    QString path;
    QString target;
};

} // namespace

std::optional<Money> RecordCharge(Money rate, Money minutes)
{
    // The 128-bit product cannot overflow; dividing by kUnitsPerWhole brings units squared back to
    // units. With 10000 units per whole, a remainder of 5000 doubles to 10000, a tie: a product of
    // 7 goes to 8, one of 6 stays 6.
    const __int128 scaled = static_cast<__int128>(rate.units) * minutes.units;
    __int128 product = scaled / Money::kUnitsPerWhole;
    // The remainder takes the sign of scaled, so the second branch rounds negative products the
    // same way, away from zero except on ties.
    const __int128 twice = (scaled % Money::kUnitsPerWhole) * 2;
    // Nearest 1/10000, halves to the even neighbour, as a Money product rounds.
    if (twice > Money::kUnitsPerWhole || (twice == Money::kUnitsPerWhole && (product & 1)))
        ++product;
    else if (twice < -Money::kUnitsPerWhole || (twice == -Money::kUnitsPerWhole && (product & 1)))
        --product;
    if (product > INT64_MAX || product < INT64_MIN)
        return std::nullopt;
    return ChargeFor(Money::FromUnits(static_cast<std::int64_t>(product)), 1);
}

std::optional<RepricedAccount> RepriceAccount(const QByteArray& content, RateBook& rates)
{
    // Starts as a copy of the input, so a file shorter than a header comes back unchanged with sum
    // 0.
    RepricedAccount account{content, Money{}};
    if (content.size() < kClientHeaderBytes)
        return account;
    char* bytes = account.content.data();
    const qsizetype size = account.content.size();
    Money sum{};
    // Stops when fewer than a whole record's bytes remain, which leaves a trailing partial record
    // untouched and uncounted.
    for (qsizetype at = kClientHeaderBytes; size - at >= kRecordBytes; at += kRecordBytes) {
        std::string_view name(bytes + at, kRecordNameBytes);
        // Trailing spaces of the fixed-width name are trimmed before the rate lookup.
        while (!name.empty() && name.back() == ' ')
            name.remove_suffix(1);
        // A record holds the name, then the minutes, then the charge.
        char* amountField = bytes + at + kRecordNameBytes + kMoneyBytes;
        Money charge = LoadMoney(amountField);
        // A record whose name has no rate keeps its stored charge, which still counts toward the
        // sum.
        if (const std::optional<Money> rate = rates.RateFor(name)) {
            const std::optional<Money> repriced =
                RecordCharge(*rate, LoadMoney(bytes + at + kRecordNameBytes));
            if (!repriced)
                return std::nullopt;
            charge = *repriced;
            StoreMoney(amountField, charge);
        }
        const std::optional<Money> added = AddMoney(sum, charge);
        if (!added)
            return std::nullopt;
        sum = *added;
    }
    // The header at the start of the file receives the sum.
    StoreMoney(bytes, sum);
    account.sum = sum;
    return account;
}

std::optional<Money> SumOfHeaders(const QString& clientsFolder, const QStringList& clientFiles)
{
    Money total{};
    for (const QString& name : clientFiles) {
        if (!DataFileExists(clientsFolder, name))
            continue;
        OpenDataFile(clientsFolder + name);
        DataSlot& slot = Slot(1);
        // A file shorter than a header adds 0.
        const Money header = slot.Length() >= kClientHeaderBytes ? slot.ReadMoney() : Money{};
        slot.Close();
        const std::optional<Money> added = AddMoney(total, header);
        if (!added)
            return std::nullopt;
        total = *added;
    }
    return total;
}

Recalculation RecalculateBills(const RecalculationFolders& folders, const QStringList& clientFiles,
                               const QString& clientName)
{
    Recalculation result;
    std::vector<Account> accounts;
    std::vector<Waiting> waiting;
    // replaced counts waiting files already renamed into place; replacing is set when renaming
    // begins. Together they decide what the result lists and which waiting files are removed.
    std::size_t replaced = 0;
    bool replacing = false;
    try {
        PlaceMarker(folders);
        RateBook rates(folders.staff);
        Money total{};
        for (const QString& fileName : clientFiles) {
            // Gone since the listing: opening it would make an empty file.
            if (!DataFileExists(folders.clients, fileName))
                continue;
            const QString path = folders.clients + fileName;
            const QByteArray old = ReadWhole(path);
            const std::optional<RepricedAccount> repriced = RepriceAccount(old, rates);
            if (!repriced)
                throw TooLarge{path};
            const std::optional<Money> added = AddMoney(total, repriced->sum);
            if (!added)
                throw TooLarge{folders.data + QStringLiteral("Tot.dat")};
            total = *added;
            Account account{fileName, repriced->sum, std::nullopt};
            // Unchanged content gets no waiting file and is never rewritten.
            if (repriced->content != old) {
                // The index is taken before the push, so it is the position of this account's
                // waiting file.
                account.waiting = waiting.size();
                waiting.push_back({folders.clients + WaitingName(waiting.size()), path});
                WriteWaitingFile(waiting.back().path, repriced->content, path);
            }
            accounts.push_back(account);
        }
        // One flush before any rename, so no renamed file can stand in place with content not yet
        // on disk.
        FlushFileSystem(folders.clients);

        replacing = true;
        for (; replaced < waiting.size(); ++replaced) {
            const Waiting& next = waiting[replaced];
            // A failed rename leaves this and every later account file with its old content.
            if (::rename(Encoded(next.path).constData(), Encoded(next.target).constData()) != 0)
                throw DataFileError(DataFileError::Action::Write, next.target, errno);
        }
        SyncFolder(folders.clients);
        for (const QString& empty : rates.EmptyRateFiles())
            DeleteEmptyRateFile(empty);
        result.total = total;
    } catch (const DataFileError& error) {
        CloseAllSlots();
        result.failedFile = error.path();
        result.partlyApplied = replaced > 0;
        result.failure = FailureText(error, folders, replacing && replaced > 0);
    } catch (const TooLarge& tooLarge) {
        CloseAllSlots();
        result.failedFile = tooLarge.path;
        result.failure = TooLargeText(tooLarge, folders);
    }

    // After a complete run replaced equals the count and nothing is removed; after a failure only
    // the files never renamed go.
    for (std::size_t i = replaced; i < waiting.size(); ++i)
        (void)::unlink(Encoded(waiting[i].path).constData());

    const bool complete = !result.Failed();
    for (const Account& account : accounts) {
        // A changed account whose waiting file was not renamed still holds its old content.
        if (!complete && account.waiting && *account.waiting >= replaced)
            continue;
        // An unchanged account counts as recalculated once renaming began, even if no rename then
        // succeeded.
        if (!complete && !account.waiting && !replacing)
            continue; // nothing of the run reached the disk
        result.clients.push_back({account.fileName, account.sum});
        // chopped(4) drops the extension; a later match in list order overwrites an earlier one.
        if (account.fileName.size() > 4 && account.fileName.chopped(4) == clientName)
            result.clientNameBill = account.sum;
    }
    if (!complete) {
        try {
            // After a failure the total comes from the headers as they now stand; a read failure
            // leaves it empty.
            result.total = SumOfHeaders(folders.clients, clientFiles);
        } catch (const DataFileError&) {
            CloseAllSlots();
            result.total.reset();
        }
    }
    return result;
}

void EndRecalculation(const QString& dataFolder)
{
    const QString total = dataFolder + QStringLiteral("Tot.dat");
    // Read-only access is enough for fsync; O_NOFOLLOW refuses a symbolic link in Tot.dat's place.
    const int fd = ::open(Encoded(total).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        throw DataFileError(DataFileError::Action::Write, total, errno);
    const int result = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    if (result != 0)
        throw DataFileError(DataFileError::Action::Write, total, error);
    (void)::unlink(Encoded(dataFolder + kRecalculationMarker).constData());
}

bool RepairInterruptedRecalculation(const QString& dataFolder, const QString& clientsFolder)
{
    if (!Exists(dataFolder + kRecalculationMarker))
        return false;
    try {
        // Waiting files go first, so a content that never replaced its account file is not left
        // behind.
        RemoveWaitingFiles(clientsFolder);
        const std::optional<Money> total = SumOfHeaders(clientsFolder, ListDataFolder(clientsFolder));
        // A sum beyond Money's range has no Tot.dat to give; the old one stays.
        if (total) {
            OpenDataFile(dataFolder + QStringLiteral("Tot.dat"));
            Slot(1).WriteMoney(*total);
            Slot(1).Close();
        }
        EndRecalculation(dataFolder);
    } catch (const DataFileError&) {
        CloseAllSlots();
    }
    return true;
}
