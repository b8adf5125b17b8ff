/*
 * Turns the hours and minutes boxes into minutes, and posts one charge. PostCharge checks in this
 * order: the amounts (AmountsOfPosting), whether the record can be encoded, and the rate file.
 * Inside one AllOrNothing change it then keeps and checks the account file, keeps Tot.dat and adds
 * the history line, and writes only after Begin. Any refusal returns before Begin, so a refused
 * posting writes nothing. A link standing where either file should be throws instead of refusing.
 */
#include "core/actions/posting.h"

#include "core/actions/history.h"
#include "core/disk/data_file.h"
#include "core/journal/journal.h"
#include "core/values/charge_records.h"
#include "core/values/data_name.h"
#include "core/values/layouts.h"

#include <cerrno>
#include <cmath>

namespace {

// The largest number either box may hold.
constexpr double kLargestBoxNumber = 9999;

std::optional<std::int64_t> WholeNumberOf(const QString& text)
{
    const double value = ReadNumber(text);
    // Rejects NaN and infinity, negatives, values above the cap and fractions such as 2.5. With
    // the cap, the sum in EntryMinutes stays at most 9999 x 60 + 9999 = 609939.
    if (!std::isfinite(value) || value < 0 || value > kLargestBoxNumber
        || value != std::floor(value))
        return std::nullopt;
    return static_cast<std::int64_t>(value);
}

} // namespace

// Example: hours 2 and minutes 75 give 2 x 60 + 75 = 195. If either box fails, the whole entry
// fails.
std::optional<std::int64_t> EntryMinutes(const QString& hoursText, const QString& minutesText)
{
    const std::optional<std::int64_t> hours = WholeNumberOf(hoursText);
    const std::optional<std::int64_t> minutes = WholeNumberOf(minutesText);
    if (!hours || !minutes)
        return std::nullopt;
    return *hours * 60 + *minutes;
}

QString AccountFilePath(const PostingRequest& request)
{
    return DataFileOf(request.folders.clients, request.client);
}

QString RateFilePath(const PostingRequest& request)
{
    return DataFileOf(request.folders.staff, request.staff);
}

namespace {

// Why the rate file refuses this posting, before anything is written; throws
// DataFileError for a link in its place. Looked at by its path: the posting
// reaches nothing else in the staff folder.
Refusal CheckRateFile(const PostingRequest& request)
{
    const QString rate = RateFilePath(request);
    return RefusalOfRateFile(LookAtDataFile(rate), rate);
}

// Why the account file, as the change keeps it, refuses the posting.
Refusal CheckAccountFile(const PostingRequest& request, const JournaledChange::KeptHead& account)
{
    DataEntry seen;
    seen.kind = account.kind;
    seen.length = account.length;
    return RefusalOfAccountFile(seen, AccountFilePath(request), request.client);
}

} // namespace

// The new bill and total are tried only once a charge exists. On refusal the Money fields keep
// their defaults.
Posting AmountsOfPosting(Money rate, std::int64_t minutes, Money bill, Money total)
{
    Posting posting;
    const std::optional<Money> charge = ChargeFor(rate, minutes);
    const std::optional<Money> newBill = charge ? AddMoney(bill, *charge) : std::nullopt;
    const std::optional<Money> newTotal = charge ? AddMoney(total, *charge) : std::nullopt;
    if (!charge || !newBill || !newTotal) {
        posting.refusal = Refusal(RefusalKind::ChargeTooLarge);
        return posting;
    }
    posting.charge = *charge;
    posting.newBill = *newBill;
    posting.newTotal = *newTotal;
    return posting;
}

// A missing rate file, or one of any other kind, falls through to no refusal.
Refusal RefusalOfRateFile(const DataEntry& rate, const QString& ratePath)
{
    if (rate.kind == DataEntry::Kind::Link)
        throw DataFileError(DataFileError::Action::Open, ratePath, ELOOP);
    if (rate.kind == DataEntry::Kind::File && rate.length < kMoneyBytes)
        return Refusal(RefusalKind::ShortRateFile, ratePath);
    return Refusal();
}

Refusal RefusalOfAccountFile(const DataEntry& account, const QString& accountPath,
                             const QString& client)
{
    if (account.kind == DataEntry::Kind::Link)
        throw DataFileError(DataFileError::Action::Open, accountPath, ELOOP);
    // A folder, a missing file or a file too short for its header all count as no account. Only a
    // file with a whole header but a partial record tail is called damaged.
    if (account.kind != DataEntry::Kind::File || account.length < kClientHeaderBytes)
        return Refusal(RefusalKind::NoAccountFile, client);
    if (!IsWholeAccount(account.length))
        return Refusal(RefusalKind::DamagedAccountFile, accountPath);
    return Refusal();
}

Posting PostCharge(const PostingRequest& request, const QDateTime& moment)
{
    Posting posting = AmountsOfPosting(request.rate, request.minutes, request.clientBill,
                                       request.totalOutstanding);
    if (posting.refusal)
        return posting;

    // The record stores the minutes as a whole Money value. An encoding failure is blamed on the
    // staff name.
    const std::optional<QByteArray> record = EncodeChargeRecord(
        ChargeRecord{request.staff, Money::FromWhole(request.minutes), posting.charge});
    if (!record) {
        posting.refusal = Refusal(RefusalKind::StaffNameUnfit, request.staff);
        return posting;
    }
    // The rate file is checked only after the amounts and the record, so cheaper refusals come
    // first.
    posting.refusal = CheckRateFile(request);
    if (posting.refusal)
        return posting;

    const QString account = AccountFilePath(request);
    AllOrNothing(request.folders.data, [&](JournaledChange& change) {
        // The account is looked at by the open that keeps it; a refusal
        // returns before the change begins, with nothing written.
        const JournaledChange::KeptHead kept = change.KeepHeadIfAny(account);
        posting.refusal = CheckAccountFile(request, kept);
        if (posting.refusal)
            return;
        // The record's offset is the length the change saw when it kept the head. It is appended
        // exactly at that end.
        const qint64 length = kept.length;
        // Tot.dat is kept before Begin so that the journal can put it back.
        change.Keep(request.folders.TotalFile(), JournaledChange::Written::InPlace);
        AppendHistory(change, request.folders.data, moment,
                      {HistoryLine{HistoryAction::Post, request.client, request.staff,
                                   request.minutes, posting.charge, posting.newBill, posting.newTotal}});
        // Everything is kept and the history line added before Begin. Only the writes come after
        // it.
        change.Begin();
        // The record is on disk before the header that counts it.
        WriteDataFileInPlace(change.SpotOf(account),
                             {{length, *record}, {0, EncodeMoney(posting.newBill)}});
        OverwriteDataFile(change.SpotOf(request.folders.TotalFile()), EncodeMoney(posting.newTotal));
    });
    return posting;
}
