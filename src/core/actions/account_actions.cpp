#include "core/actions/account_actions.h"

#include "core/actions/archive.h"
#include "core/actions/history.h"
#include "core/actions/new_entry_name.h"
#include "core/disk/data_file.h"
#include "core/journal/journal.h"
#include "core/values/data_name.h"
#include "core/values/layouts.h"

namespace {

// Made whole under a hidden name and only then named, never over anything: a
// failure leaves no file, not even an empty one.
void CreateEntry(const DataFolders& folders, const QString& path, Money value,
                 const QDateTime& moment, const HistoryLine& line)
{
    AllOrNothing(folders.data, [&](JournaledChange& change) {
        change.Keep(path);
        AppendHistory(change, folders.data, moment, {line});
        change.Begin();
        CreateDataFile(change.SpotOf(path), EncodeMoney(value));
    });
}

// The total after a client's charges are dropped. A difference that leaves
// Money's range cannot come from files the program wrote; the total is then
// kept for Recalculate to rebuild.
Money TotalWithout(Money total, Money charges)
{
    return SubtractMoney(total, charges).value_or(total);
}

// Drops the account all or nothing: the file is kept in the archive (when it
// holds anything) under a second name, then an empty account takes its name
// when `fresh`, or the name goes; Tot.dat takes `total`. Going back needs no
// new disk space: the old file never leaves its place until the new one is
// whole.
void DropAccount(const DataFolders& folders, const QString& client, bool fresh, Money charges,
                 Money total, const QDateTime& moment)
{
    const QString path = DataFileOf(folders.clients, client);
    AllOrNothing(folders.data, [&](JournaledChange& change) {
        // The archive is the account's business: its failures are told as
        // the account's own, which is what the user asked to change.
        const auto asAccounts = [&](auto&& step) {
            try {
                step();
            } catch (const DataFileError& error) {
                throw DataFileError(fresh ? DataFileError::Action::Write
                                          : DataFileError::Action::Delete,
                                    path, error.errorNumber());
            }
        };
        const std::optional<QByteArray> old = change.Keep(path);
        const bool archived = old && IsWorthArchiving(*old);
        QString archive;
        if (archived) {
            asAccounts([&] { archive = ArchivePathFor(change.DataSet(), client, moment); });
            change.Keep(archive);
        }
        change.Keep(folders.TotalFile());
        AppendHistory(change, folders.data, moment,
                      {HistoryLine{fresh ? HistoryAction::ResetClient : HistoryAction::DeleteClient,
                                   client, QString(), std::nullopt, charges,
                                   fresh ? std::optional<Money>(Money{}) : std::nullopt, total}});
        change.Begin();
        const Spot account = change.SpotOf(path);
        if (archived)
            asAccounts([&] { KeepInArchive(account, change.SpotOf(archive), *old); });
        const QByteArray empty = EncodeMoney(Money{});
        if (!fresh)
            RemoveDataFile(account);
        else if (!old)
            CreateDataFile(account, empty);
        else if (archived)
            ReplaceDataFileContent(account, empty); // a new file: the old one is the archive's
        else
            OverwriteDataFile(account, empty);
        OverwriteDataFile(change.SpotOf(folders.TotalFile()), EncodeMoney(total));
    });
}

} // namespace

Refusal AddClient(const DataFolders& folders, const QString& name, Money totalOutstanding,
                  const QDateTime& moment)
{
    if (Refusal refusal = CheckNewName(folders.clients, name, EntryKind::Client))
        return refusal;
    CreateEntry(folders, DataFileOf(folders.clients, name), Money{}, moment,
                HistoryLine{HistoryAction::AddClient, name, QString(), std::nullopt, std::nullopt,
                            Money{}, totalOutstanding});
    return Refusal();
}

Money ResetClient(const DataFolders& folders, const QString& client, Money clientBill,
                  Money totalOutstanding, const QDateTime& moment)
{
    const Money total = TotalWithout(totalOutstanding, clientBill);
    DropAccount(folders, client, true, clientBill, total, moment);
    return total;
}

Money DeleteClient(const DataFolders& folders, const QString& client, Money clientBill,
                   Money totalOutstanding, const QDateTime& moment)
{
    const Money total = TotalWithout(totalOutstanding, clientBill);
    DropAccount(folders, client, false, clientBill, total, moment);
    return total;
}

Refusal AddRate(const DataFolders& folders, const QString& name, const QString& rateText,
                Money totalOutstanding, const QDateTime& moment)
{
    if (name.isEmpty())
        return Refusal(RefusalKind::EmptyName);
    if (rateText.isEmpty())
        return Refusal(RefusalKind::NoRate);
    if (ReadNumber(rateText) == 0)
        return Refusal(RefusalKind::ZeroRate);
    const std::optional<Money> rate = RateFromText(rateText);
    if (!rate)
        return Refusal(RefusalKind::RateTooLarge);
    if (Refusal refusal = CheckNewName(folders.staff, name, EntryKind::Rate))
        return refusal;
    CreateEntry(folders, DataFileOf(folders.staff, name), *rate, moment,
                HistoryLine{HistoryAction::AddRate, QString(), name, std::nullopt, *rate,
                            std::nullopt, totalOutstanding});
    return Refusal();
}

RateChange ChangeRate(const DataFolders& folders, const QString& name, const QString& rateText,
                      Money totalOutstanding, const QDateTime& moment)
{
    const std::optional<Money> rate = RateFromText(rateText);
    if (!rate)
        return RateChange{Refusal(RefusalKind::RateTooLarge), Money{}};
    // Written in place under the journal, so that it needs no new disk space
    // and the file holds the old rate or the new one after any stop.
    const QString path = DataFileOf(folders.staff, name);
    AllOrNothing(folders.data, [&](JournaledChange& change) {
        change.Keep(path);
        AppendHistory(change, folders.data, moment,
                      {HistoryLine{HistoryAction::ChangeRate, QString(), name, std::nullopt, *rate,
                                   std::nullopt, totalOutstanding}});
        change.Begin();
        OverwriteDataFile(change.SpotOf(path), EncodeMoney(*rate));
    });
    return RateChange{Refusal(), *rate};
}

void DeleteRate(const DataFolders& folders, const QString& name, Money totalOutstanding,
                const QDateTime& moment)
{
    const QString path = DataFileOf(folders.staff, name);
    AllOrNothing(folders.data, [&](JournaledChange& change) {
        if (!change.Keep(path))
            return;
        AppendHistory(change, folders.data, moment,
                      {HistoryLine{HistoryAction::DeleteRate, QString(), name, std::nullopt,
                                   std::nullopt, std::nullopt, totalOutstanding}});
        change.Begin();
        RemoveDataFile(change.SpotOf(path));
    });
}
