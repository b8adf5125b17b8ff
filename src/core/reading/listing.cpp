/*
 * Turns a listing source into CR LF separated text. BuildListing picks the reader by kind:
 * ReadClientCharges walks the records of one account file, and ReadFolderAmounts reads the head of
 * each listed file. It formats every item through ListingItemLine and appends the total line last,
 * only when the source carries a total. ListingSourceOf fills just the fields each kind needs.
 * Names pass through OneLineText so that each item stays one line.
 */
#include "core/reading/listing.h"

#include "core/disk/data_file_error.h"
#include "core/reading/committed_view.h"
#include "core/reading/folder_reads.h"
#include "core/values/ansi_text.h"
#include "core/values/charge_records.h"
#include "core/values/data_name.h"
#include "core/values/layouts.h"

#include <cerrno>

namespace {

const QString kLineEnd = QStringLiteral("\r\n");

} // namespace

QString OneLineText(QString text)
{
    // The text arrives by value and is changed in place through the reference.
    for (QChar& ch : text) {
        // Printable ASCII, nearly all of any real name, is never replaced.
        if (ch.unicode() >= 0x20 && ch.unicode() < 0x7F)
            continue;
        // Only control characters and line or paragraph separators become blanks; other non-ASCII
        // characters, surrogate halves included, are kept, so pairs are not split.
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
    // The 1-based place of the decimal point within the money text. For "1234.56", indexOf gives
    // 4, so point is 5 and gap is 70 - 50 - 5 = 15. The point then lands at 50 + 15 + 5 = 70.
    const qsizetype point = money.indexOf(QLatin1Char('.')) + 1;
    // FormatMoney is at most 20 characters with the point at 17 or less, so the
    // gap is never negative.
    const qsizetype gap = kListingPointColumn - kListingNameChars - point;
    // Truncation is on, so a longer name is cut at 50 UTF-16 units and a shorter one padded to 50.
    QString field = OneLineText(name).leftJustified(kListingNameChars, QLatin1Char(' '), true);
    // A cut between the two halves of a surrogate pair would leave half a character.
    if (field.back().isHighSurrogate())
        field.back() = QLatin1Char(' ');
    // With "1234.56" the line is 50 + 15 + 7 = 72 characters.
    return field + QString(gap, QLatin1Char(' ')) + money;
}

QString ListingTotalLine(Money total)
{
    const QString tail = kTotalWord + FormatMoney(total);
    // rightJustified here only pads and never cuts a tail that is already longer.
    return tail.rightJustified(kListingLineChars, QLatin1Char(' '));
}

QString ListingHeading(const QString& clientName)
{
    // The name line, then an empty line, before the first item.
    return OneLineText(clientName) + kLineEnd + kLineEnd;
}

qint64 ReadClientCharges(const QString& accountFilePath, const ListingItemSink& onItem)
{
    // Reading never makes a file: a missing account has no charges to list.
    const DataEntry account = ReadDataFileAt(accountFilePath, kWholeFile);
    // Records start after the header, and each name field is decoded from ANSI with its padding
    // kept; the count returned is the number of records handed on.
    return ForEachRecordFrom(account.bytes, kClientHeaderBytes, [&onItem](const StoredRecord& record) {
        onItem(ListingItem{FromAnsi(record.nameField), record.amount});
    });
}

qint64 ReadFolderAmounts(const QString& folder, const QStringList& fileList,
                         const ListingItemSink& onItem)
{
    QStringList files = fileList;
    // Drops names DisplayNameOf rejects, the empty element 0 among them. The order is kept, so
    // heads[i] stays the head of files[i].
    files.removeIf([](const QString& file) { return !DisplayNameOf(file); });
    const std::vector<DataEntry> heads = ReadHeadsIn(folder, files);
    for (qsizetype file = 0; file < files.size(); ++file) {
        const DataEntry& head = heads[static_cast<size_t>(file)];
        // A file gone since the folder was listed stops the listing with
        // its name rather than coming back empty.
        if (head.kind == DataEntry::Kind::Missing)
            throw DataFileError(DataFileError::Action::Open, folder + files.at(file), ENOENT);
        onItem(ListingItem{*DisplayNameOf(files.at(file)), FirstMoneyOf(head.bytes)});
    }
    // Counts the files left after filtering, which is one item each.
    return files.size();
}

QStringList FileListOf(const QString& folder)
{
    return QStringList{QString()} + ListedFilesOf(folder);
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
    // Fields a kind does not use stay default; ChargeRates gets no total, so its listing ends
    // without a total line.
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
    // The total line gets no CR LF, so it ends the text.
    if (source.total)
        append(ListingTotalLine(*source.total));
    return count;
}
