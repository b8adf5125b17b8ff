#pragma once
// The itemized listings as plain text, and the item readers that the listing
// window and printing share, so that a print goes through the same files in
// the same order and reads the same names and amounts as the listing on screen.
//
// Kinds: 0 the charges of one client (a heading, an empty line, one item per
// charge record, the charges to date as total); 1 the charge rates (one item
// per rate file, no total); 2 the client totals (one item per account file,
// the total outstanding as total).
//
// Lines are separated by CR LF. An item line is 72 characters: the name in
// characters 1 to 50, then the money text placed so that its decimal point
// stands in character 70. The total line is the last line, with no CR LF.
//
// The readers open files through the data-file slots (slot 1 only) and close
// them before they return; a file that cannot be opened or read throws
// DataFileError.

#include "core/money.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

inline constexpr int kListingLineChars = 72;
inline constexpr int kListingNameChars = 50;
inline constexpr int kListingPointColumn = 70; // 1-based
// A file's display name is its name without the last four characters (".dat").
inline constexpr int kListingSuffixChars = 4;

struct ListingItem {
    // Kind 0: the stored 50-character name field, padding included.
    // Kinds 1 and 2: the file's whole display name (it may exceed 50 characters
    // in a file the program did not write; the item line cuts it, a print shows
    // it whole).
    QString name;
    Money amount;
};

using ListingItemSink = std::function<void(const ListingItem& item)>;

// The item line without its CR LF. The name is padded with blanks or cut to 50
// characters; control characters and line or paragraph separators in it
// become blanks, so that every item stays one line of 72 characters.
QString ListingItemLine(const QString& name, Money amount);
// "Total  " and the money text, led by blanks to 72 characters.
QString ListingTotalLine(Money total);
// The client listing's first two lines: the name, CR LF, CR LF.
QString ListingHeading(const QString& clientName);

// The display name of a listed file, or nullopt for a name of four characters
// or fewer, which no entry of the program can have and which is not listed.
std::optional<QString> ListingDisplayName(const QString& fileName);

// The charge records of a client account file, in file order: the 50-character
// name field as stored and the amount of each whole 66-byte record behind the
// 8-byte header. A partial record at the end (a file the program did not write
// whole) is not listed. A missing file lists nothing and is not created.
// Returns the number of items.
qint64 ReadClientCharges(const QString& accountFilePath, const ListingItemSink& onItem);

// The first 8 bytes of each listed file of `folder` (ending in '/'), in the
// order of `fileList`: the rate of a rate file, the charges to date of an
// account file. `fileList` is in the form of Global::FileList; its empty
// element 0, and any name of four characters or fewer, are skipped. A listed
// file that has gone since throws DataFileError (Open, ENOENT) and is not
// created. Returns the number of items.
qint64 ReadFolderAmounts(const QString& folder, const QStringList& fileList,
                         const ListingItemSink& onItem);

// A folder listing in the form of Global::FileList: an empty element 0, then
// the names of ListDataFolder(folder).
QStringList FileListOf(const QString& folder);

// What a listing is read from: the files and the totals held in memory.
struct ListingSource {
    qint16 kind = 0;
    QString clientName;      // kind 0: the heading
    QString accountFile;     // kind 0
    QString folder;          // kinds 1 and 2, ending in '/'
    QStringList fileList;    // kinds 1 and 2, in the form of Global::FileList
    std::optional<Money> total; // kind 0: CurrentClientBill; kind 2: TotalOutstanding
};

// The source of a listing of `kind` from the shared state: the selected client
// for kind 0; for kinds 1 and 2 the folder and the names now in Global::FileList.
ListingSource CurrentListingSource(qint16 kind);

// Builds the listing and hands its text on in pieces, in order, as soon as each
// is made: the heading (kind 0), each item line with its CR LF, then the total
// line. Joined, the pieces are ListingText. Returns the number of item lines.
qint64 BuildListing(const ListingSource& source, const std::function<void(const QString&)>& append);

// The whole listing text.
QString ListingText(const ListingSource& source);
