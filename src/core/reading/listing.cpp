#include "core/reading/listing.h"

#include "core/disk/data_file.h"
#include "core/values/ansi_text.h"
#include "core/values/charge_records.h"
#include "core/values/data_name.h"
#include "core/values/layouts.h"

#include <cerrno>

namespace {

const QString kLineEnd = QStringLiteral("\r\n");

// Records read from an account file at a time: whole records, about 64 KiB.
constexpr qint64 kRecordsPerRead = 1000;

// Closes slot 1 when the reader leaves, also by an exception.
struct SlotCloser {
    ~SlotCloser() { CloseAllSlots(); }
};

} // namespace

QString OneLineText(QString text)
{
    for (QChar& ch : text) {
        // Printable ASCII, nearly all of any real name, is never replaced.
        if (ch.unicode() >= 0x20 && ch.unicode() < 0x7F)
            continue;
        switch (ch.category()) {
        case QChar::Other_Control:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            ch = QLatin1Char(' ');
            break;
        default:
            break;
        }
    }
    return text;
}

QString ListingItemLine(const QString& name, Money amount)
{
    const QString money = FormatMoney(amount);
    const qsizetype point = money.indexOf(QLatin1Char('.')) + 1;
    // FormatMoney is at most 20 characters with the point at 17 or less, so the
    // gap is never negative.
    const qsizetype gap = kListingPointColumn - kListingNameChars - point;
    QString field = OneLineText(name).leftJustified(kListingNameChars, QLatin1Char(' '), true);
    // A cut between the two halves of a surrogate pair would leave half a character.
    if (field.back().isHighSurrogate())
        field.back() = QLatin1Char(' ');
    return field + QString(gap, QLatin1Char(' ')) + money;
}

QString ListingTotalLine(Money total)
{
    const QString tail = kTotalWord + FormatMoney(total);
    return tail.rightJustified(kListingLineChars, QLatin1Char(' '));
}

QString ListingHeading(const QString& clientName)
{
    return OneLineText(clientName) + kLineEnd + kLineEnd;
}

qint64 ReadClientCharges(const QString& accountFilePath, const ListingItemSink& onItem)
{
    // Reading never makes a file: a missing account has no charges to list.
    if (!OpenExistingDataFile(accountFilePath))
        return 0;
    SlotCloser closer;
    DataSlot& slot = Slot(1);
    const qint64 length = slot.Length();
    slot.Seek(kClientHeaderBytes);
    qint64 count = 0;
    while (length - slot.Position() >= kRecordBytes) {
        const qint64 records = std::min(kRecordsPerRead, (length - slot.Position()) / kRecordBytes);
        const QByteArray bytes = slot.Read(records * kRecordBytes);
        // A file cut short since its length was taken lists what is whole.
        const qsizetype whole = ForEachRecordFrom(bytes, 0, [&onItem](const StoredRecord& record) {
            onItem(ListingItem{FromAnsi(record.nameField), record.amount});
        });
        count += whole;
        if (whole < records)
            break;
    }
    return count;
}

qint64 ReadFolderAmounts(const QString& folder, const QStringList& fileList,
                         const ListingItemSink& onItem)
{
    qint64 count = 0;
    for (const QString& fileName : fileList) {
        const std::optional<QString> name = DisplayNameOf(fileName);
        if (!name)
            continue;
        Money amount;
        {
            // A file gone since the folder was listed stops the listing with
            // its name rather than coming back empty.
            if (!OpenExistingDataFile(folder + fileName))
                throw DataFileError(DataFileError::Action::Open, folder + fileName, ENOENT);
            SlotCloser closer;
            amount = Slot(1).ReadMoney();
        }
        onItem(ListingItem{*name, amount});
        ++count;
    }
    return count;
}

QStringList FileListOf(const QString& folder)
{
    return QStringList{QString()} + ListDataFiles(folder, UnreadableFolder::ListsNothing);
}

QString ListedFolder(ListingKind kind, const DataFolders& folders)
{
    return kind == ListingKind::ChargeRates ? folders.staff : folders.clients;
}

ListingSource ListingSourceOf(ListingKind kind, const DataFolders& folders, const QString& client,
                              Money clientBill, Money totalOutstanding,
                              const QStringList& fileList)
{
    ListingSource source;
    source.kind = kind;
    switch (kind) {
    case ListingKind::ClientCharges:
        source.clientName = client;
        source.accountFile = DataFileOf(folders.clients, client);
        source.total = clientBill;
        break;
    case ListingKind::ChargeRates:
    case ListingKind::ClientTotals:
        source.folder = ListedFolder(kind, folders);
        source.fileList = fileList;
        if (kind == ListingKind::ClientTotals)
            source.total = totalOutstanding;
        break;
    }
    return source;
}

qint64 BuildListing(const ListingSource& source, const std::function<void(const QString&)>& append)
{
    const ListingItemSink onItem = [&append](const ListingItem& item) {
        append(ListingItemLine(item.name, item.amount) + kLineEnd);
    };
    qint64 count = 0;
    if (source.kind == ListingKind::ClientCharges) {
        append(ListingHeading(source.clientName));
        count = ReadClientCharges(source.accountFile, onItem);
    } else {
        count = ReadFolderAmounts(source.folder, source.fileList, onItem);
    }
    if (source.total)
        append(ListingTotalLine(*source.total));
    return count;
}
