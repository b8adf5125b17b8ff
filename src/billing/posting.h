#pragma once
// Posting one charge to a client account file, with no widgets: the record
// goes at the end of the file, then the header takes the new charges to date.
// Either both are on disk or the file is as it was before; nothing is posted
// in part. The time-entry panel decides when to post and shows the outcome.

#include "core/money.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

// The time of one entry in minutes from the texts of the hours and minutes
// boxes: hours x 60 + minutes, each the number its text begins with (an empty
// box is 0). Minutes are not limited to 59. nullopt when a text holds no
// whole number of 0 to 9999 (text that reached a box other than by typing).
std::optional<std::int64_t> EntryMinutes(const QString& hoursText, const QString& minutesText);

struct PostingRequest {
    QString clientsFolder;   // ends in '/'
    QString client;          // the account file is clientsFolder + client + ".dat"
    QString staff;           // the name written into the record
    Money rate;              // hourly rate, whole cents
    std::int64_t minutes = 0;
    Money clientBill;        // charges to date as the program holds them; the
                             // header is not read back, this is what is added to
    Money totalOutstanding;
};

enum class PostingRefusal {
    None,
    // The account file is gone or too short for its header: opening it would
    // create it, and a record would land where the header belongs.
    NoAccountFile,
    // The name does not fit the 50-byte Windows-1252 field: cut or mangled,
    // it would name another rate or none.
    StaffNameUnfit,
    // The charge, the charges to date or the total would leave Money's range.
    ChargeTooLarge,
};

struct Posting {
    PostingRefusal refusal = PostingRefusal::None;
    Money charge;
    Money newBill;
    Money newTotal;
    // What UndoPosting needs to put the file back.
    qint64 oldLength = 0;
    QByteArray oldHeader;
};

QString AccountFilePath(const PostingRequest& request);

// Checks the request and, when nothing refuses it, appends the 66-byte record
// at the end of the account file and writes newBill into its header, through
// slot 1, closed again before returning. A refused posting touches no file.
// A failed open, read or write throws DataFileError after the file has been
// cut back to its old length and its old header, as far as the disk allows.
Posting PostCharge(const PostingRequest& request);

// Puts the account file back as it was before a successful PostCharge, for a
// posting whose later steps failed. Best effort: never throws; slot 1 is
// closed afterwards.
void UndoPosting(const QString& accountPath, const Posting& posting);

// The sentence shown for a refused posting.
QString RefusalMessage(PostingRefusal refusal, const PostingRequest& request);
