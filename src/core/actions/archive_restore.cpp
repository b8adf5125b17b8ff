#include "core/actions/archive_restore.h"

#include "core/actions/archive.h"
#include "core/actions/history.h"
#include "core/disk/data_file.h"
#include "core/journal/journal.h"
#include "core/values/data_name.h"
#include "core/values/layouts.h"

namespace {

ArchiveRestore Refused(const Refusal& why)
{
    return ArchiveRestore{why, QString(), Money{}, Money{}};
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
    const DataEntry look = LookAtDataFile(archived);
    if (look.kind == DataEntry::Kind::Link)
        throw DataFileError(DataFileError::Action::Open, archived, ELOOP);
    if (look.kind != DataEntry::Kind::File)
        return Refused(Refusal(RefusalKind::NoArchivedAccount, entry));

    QString client = name;
    if (client.isEmpty()) {
        const std::optional<ArchivedName> parsed = ParseArchiveName(entry + QStringLiteral(".dat"));
        if (!parsed)
            return Refused(Refusal(RefusalKind::ArchiveNamesNoClient, entry));
        client = parsed->client;
    }
    if (const Refusal refusal = CheckDataName(client))
        return Refused(refusal.NameFirst(client));
    const QString path = DataFileOf(folders.clients, client);
    if (LookAtDataFile(path).kind != DataEntry::Kind::Missing)
        return Refused(Refusal(RefusalKind::ClientExists, client));
    const std::optional<QByteArray> content = ReadDataFile(archived);
    if (!content)
        return Refused(Refusal(RefusalKind::NoArchivedAccount, entry));
    if (content->size() < kClientHeaderBytes
        || (content->size() - kClientHeaderBytes) % kRecordBytes != 0)
        return Refused(Refusal(RefusalKind::DamagedArchivedAccount, archived));

    ArchiveRestore done{Refusal(), client, DecodeMoney(*content), Money{}};
    AllOrNothing(folders.data, [&](JournaledChange& change) {
        if (change.Keep(path))
            throw DataFileError(DataFileError::Action::Write, path, EEXIST);
        const std::optional<QByteArray> total = change.Keep(folders.TotalFile());
        const Money old = total && total->size() >= kMoneyBytes ? DecodeMoney(*total) : Money{};
        const std::optional<Money> raised = AddMoney(old, done.charges);
        if (!raised) {
            done.refusal = Refusal(RefusalKind::TotalTooLarge);
            return; // refused before anything began
        }
        done.total = *raised;
        AppendHistory(change, folders.data, moment,
                      {HistoryLine{HistoryAction::RestoreClient, client, QString(), std::nullopt,
                                   done.charges, done.charges, done.total}});
        change.Begin();
        CreateDataFile(path, *content);
        OverwriteDataFile(folders.TotalFile(), EncodeMoney(*raised));
    });
    return done;
}
