#pragma once
// The itemized listings as plain text, and the item readers that the listing
// window and printing share, so that a print goes through the same files in
// the same order and reads the same names and amounts as the listing on screen.
//
// Kinds: the charges of one client (a heading, an empty line, one item per
// charge record, the charges to date as total); the charge rates (one item
// per rate file, no total); the client totals (one item per account file,
// the total outstanding as total).
//
// Lines are separated by CR LF. An item line is 72 characters: the name in
// characters 1 to 50, then the money text placed so that its decimal point
// stands in character 70. The total line is the last line, with no CR LF.
//
// The readers read through core/reading/folder_reads.h, as the command line
// reads; a file that cannot be read throws DataFileError.

#include "core/values/data_path.h"
#include "core/values/listing_kind.h"
#include "core/values/money.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

inline constexpr int kListingLineChars = 72;
inline constexpr int kListingNameChars = 50;
inline constexpr int kListingPointColumn = 70; // 1-based
// What leads the money text on the total line, on screen and on paper.
inline const QString kTotalWord = QStringLiteral("Total  ");

struct ListingItem {
    // Client charges: the stored 50-character name field, padding included.
    // Rates and totals: the file's whole display name (it may exceed 50 characters
    // in a file the program did not write; the item line cuts it, a print shows
    // it whole).
    QString name;
    Money amount;
};

using ListingItemSink = std::function<void(const ListingItem& item)>;

// The text with every character that would break a line or move the columns
// (control characters, line and paragraph separators) turned into a blank.
QString OneLineText(QString text);

// The item line without its CR LF. The name is padded with blanks or cut to 50
// characters; control characters and line or paragraph separators in it
// become blanks, so that every item stays one line of 72 characters.
QString ListingItemLine(const QString& name, Money amount);
// "Total  " and the money text, led by blanks to 72 characters.
QString ListingTotalLine(Money total);
// The client listing's first two lines: the name, CR LF, CR LF.
QString ListingHeading(const QString& clientName);

// The charge records of a client account file, in file order: the 50-character
// name field as stored and the amount of each whole 66-byte record behind the
// 8-byte header. A partial record at the end (a file the program did not write
// whole) is not listed. A missing file lists nothing and is not created.
// Returns the number of items.
qint64 ReadClientCharges(const QString& accountFilePath, const ListingItemSink& onItem);

// The first 8 bytes of each listed file of `folder` (ending in '/'), in the
// order of `fileList`: the rate of a rate file, the charges to date of an
// account file. `fileList` is in the form of FileListOf; its empty element 0,
// and any name of four characters or fewer, are skipped. A listed
// file that has gone since throws DataFileError (Open, ENOENT) and is not
// created. Returns the number of items.
qint64 ReadFolderAmounts(const QString& folder, const QStringList& fileList,
                         const ListingItemSink& onItem);

// A folder listing with an empty element 0, then the names of ListedFilesOf
// (an unreadable folder lists nothing): the form in which the listing window
// keeps the files it listed.
QStringList FileListOf(const QString& folder);

// What a listing is read from: the files and the totals held in memory.
struct ListingSource {
    ListingKind kind = ListingKind::ClientCharges;
    QString clientName;      // client charges: the heading
    QString accountFile;     // client charges
    QString folder;          // rates and totals, ending in '/'
    QStringList fileList;    // rates and totals, in the form of FileListOf
    std::optional<Money> total; // the client's charges to date, or the total outstanding
};

// The folder that a listing of `kind` lists: the staff folder for the charge
// rates, the clients folder otherwise.
QString ListedFolder(ListingKind kind, const DataFolders& folders);

// The source of a listing of `kind`: the picked `client` with its charges to
// date `clientBill` for the client charges; for the other two the listed
// folder as `fileList` lists it and, for the client totals, `totalOutstanding`.
ListingSource ListingSourceOf(ListingKind kind, const DataFolders& folders, const QString& client,
                              Money clientBill, Money totalOutstanding,
                              const QStringList& fileList);

// Builds the listing and hands its text on in pieces, in order, as soon as each
// is made: the heading (client charges), each item line with its CR LF, then
// the total line. Returns the number of item lines.
qint64 BuildListing(const ListingSource& source, const std::function<void(const QString&)>& append);
