#pragma once
// Posting one charge, with no widgets: the record goes at the end of the
// client's account file, the header takes the new charges to date, and
// Tot.dat the new total. All three are on disk and flushed, or every file is
// as it was before, even when the program is stopped half way (the journal of
// core/journal/journal.h puts them back). The time-entry panel decides when to post
// and shows the outcome.

#include "core/disk/data_entry.h"
#include "core/values/data_path.h"
#include "core/values/money.h"
#include "core/values/refusal.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

// The time of one entry in minutes from the texts of the hours and minutes
// boxes: hours x 60 + minutes, each the number its text begins with (an empty
// box is 0). Minutes are not limited to 59. nullopt when a text holds no
// whole number of 0 to 9999 (text that reached a box other than by typing).
std::optional<std::int64_t> EntryMinutes(const QString& hoursText, const QString& minutesText);

struct PostingRequest {
    DataFolders folders;
    QString client;          // the account file is folders.clients + client + ".dat"
    QString staff;           // the name written into the record; its rate file
                             // is folders.staff + staff + ".dat"
    Money rate;              // hourly rate, whole cents
    std::int64_t minutes = 0;
    Money clientBill;        // charges to date as the program holds them; the
                             // header is not read back, this is what is added to
    Money totalOutstanding;
};

// A refused posting has one of the posting kinds of RefusalKind.
struct Posting {
    Refusal refusal;
    Money charge;
    Money newBill;
    Money newTotal;
};

QString AccountFilePath(const PostingRequest& request);
QString RateFilePath(const PostingRequest& request);

// The charge of `minutes` at the hourly `rate` and the charges to date and
// total it raises `bill` and `total` to; refused (ChargeTooLarge) when any
// of them leaves Money's range. Every posting's amounts are worked out here.
Posting AmountsOfPosting(Money rate, std::int64_t minutes, Money bill, Money total);
// Why the rate file and the account file, as they stand (seen without
// following a link), refuse a posting: a short rate file; an account of
// `client` that is missing, shorter than its header or not whole records. A
// missing rate file is no refusal here: the window posts at the rate it
// holds. Each throws DataFileError (Open, ELOOP) for a link in its place.
Refusal RefusalOfRateFile(const DataEntry& rate, const QString& ratePath);
Refusal RefusalOfAccountFile(const DataEntry& account, const QString& accountPath,
                             const QString& client);

// Checks the request and, when nothing refuses it, appends the 66-byte record
// at the end of the account file, writes newBill into its header and newTotal
// into Tot.dat and appends the posting to the history (core/actions/history.h) under
// `moment`, all or nothing. A refused posting touches no file. A failure
// throws DataFileError after every file has been put back (or, when that is
// not possible yet, marked undoPending: the next start puts them back).
Posting PostCharge(const PostingRequest& request, const QDateTime& moment);
