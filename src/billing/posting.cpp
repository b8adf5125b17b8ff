/*
 * Posts one timed charge. EntryMinutes turns the two box texts into minutes. PostCharge works out
 * the charge, new bill and new total with range checks and encodes the record, deciding every
 * refusal before any file is opened. Only then does it open the account file through slot 1, keep
 * its old length and header, append the record and rewrite the header's money. RestoreOpenFile
 * puts the kept length and header back, both after a failed write and from UndoPosting when a
 * later step fails.
 */
#include "billing/posting.h"

#include "core/data_file.h"
#include "core/layouts.h"

#include <cmath>

namespace {

constexpr double kLargestBoxNumber = 9999;

std::optional<std::int64_t> WholeNumberOf(const QString& text)
{
    const double value = ReadNumber(text);
    // Only finite whole numbers from 0 to 9999 pass: "12" gives 12, while "2.5" and "-1" give
    // nullopt.
    if (!std::isfinite(value) || value < 0 || value > kLargestBoxNumber
        || value != std::floor(value))
        return std::nullopt;
    return static_cast<std::int64_t>(value);
}

// Cuts the file back and restores its header; errors are swallowed because
// the caller is already reporting the failure that made this necessary.
void RestoreOpenFile(const Posting& posting, bool headerWritten)
{
    DataSlot& slot = Slot(1);
    try {
        slot.SetLength(posting.oldLength);
    } catch (const DataFileError&) {
    }
    // While headerWritten is false the header was never touched, so only the appended length is
    // cut back.
    if (headerWritten) {
        try {
            slot.Seek(0);
            slot.Write(posting.oldHeader);
        } catch (const DataFileError&) {
        }
    }
}

} // namespace

std::optional<std::int64_t> EntryMinutes(const QString& hoursText, const QString& minutesText)
{
    const std::optional<std::int64_t> hours = WholeNumberOf(hoursText);
    const std::optional<std::int64_t> minutes = WholeNumberOf(minutesText);
    if (!hours || !minutes)
        return std::nullopt;
    // At most 9999 x 60 + 9999 = 609939 minutes, well inside int64; "1" and "30" give 90.
    return *hours * 60 + *minutes;
}

QString AccountFilePath(const PostingRequest& request)
{
    return request.clientsFolder + request.client + QStringLiteral(".dat");
}

Posting PostCharge(const PostingRequest& request)
{
    Posting posting;

    const std::optional<Money> charge = ChargeFor(request.rate, request.minutes);
    // When the charge fails, both additions are skipped, and the one test below catches all three
    // cases.
    const std::optional<Money> newBill = charge ? AddMoney(request.clientBill, *charge) : std::nullopt;
    const std::optional<Money> newTotal =
        charge ? AddMoney(request.totalOutstanding, *charge) : std::nullopt;
    if (!charge || !newBill || !newTotal) {
        posting.refusal = PostingRefusal::ChargeTooLarge;
        return posting;
    }
    posting.charge = *charge;
    posting.newBill = *newBill;
    posting.newTotal = *newTotal;

    const std::optional<QByteArray> record = EncodeChargeRecord(
        ChargeRecord{request.staff, Money::FromWhole(request.minutes), *charge});
    if (!record) {
        posting.refusal = PostingRefusal::StaffNameUnfit;
        return posting;
    }

    // OpenDataFile creates a missing file, so its absence is checked first.
    if (!DataFileExists(request.clientsFolder, request.client + QStringLiteral(".dat"))) {
        posting.refusal = PostingRefusal::NoAccountFile;
        return posting;
    }

    OpenDataFile(AccountFilePath(request));
    DataSlot& slot = Slot(1);
    bool headerWritten = false;
    try {
        posting.oldLength = slot.Length();
        // A file too short to hold a header is closed untouched and refused as missing, so no
        // record is written where the header belongs.
        if (posting.oldLength < kClientHeaderBytes) {
            slot.Close();
            posting.refusal = PostingRefusal::NoAccountFile;
            return posting;
        }
        slot.Seek(0);
        posting.oldHeader = slot.Read(kClientHeaderBytes);

        // The record is appended before the header is rewritten, so a failed append leaves the
        // header as it was read.
        slot.Seek(posting.oldLength);
        slot.Write(*record);
        slot.Seek(0);
        // The flag is set before WriteMoney, since a write that fails part way may already have
        // changed header bytes.
        headerWritten = true;
        slot.WriteMoney(*newBill);
    } catch (const DataFileError&) {
        // Only a header read in full can be written back; a failure in Length or in the header
        // read just closes the file and rethrows.
        if (posting.oldHeader.size() == kClientHeaderBytes)
            RestoreOpenFile(posting, headerWritten);
        slot.Close();
        throw;
    }
    slot.Close();
    return posting;
}

void UndoPosting(const QString& accountPath, const Posting& posting)
{
    // Slot 1 is reused, so every slot is closed first. A file that will not open is left as it is,
    // which keeps the never-throws promise.
    CloseAllSlots();
    try {
        OpenDataFile(accountPath);
    } catch (const DataFileError&) {
        return;
    }
    RestoreOpenFile(posting, true);
    Slot(1).Close();
}

QString RefusalMessage(PostingRefusal refusal, const PostingRequest& request)
{
    switch (refusal) {
    case PostingRefusal::None:
        break;
    case PostingRefusal::NoAccountFile:
        return QStringLiteral("The account file of the client \"%1\" is missing or damaged.\r\n\r\n"
                              "Nothing was posted.")
            .arg(request.client);
    case PostingRefusal::StaffNameUnfit:
        return QStringLiteral("The name \"%1\" cannot be written into a charge record: it is longer "
                              "than 50 characters or holds a character that the data files cannot "
                              "hold.\r\n\r\nNothing was posted.")
            .arg(request.staff);
    case PostingRefusal::ChargeTooLarge:
        return QStringLiteral("The charge is too large to be posted.\r\n\r\nNothing was posted.");
    }
    // None, and any value outside the enumerators, gives an empty message.
    return QString();
}
