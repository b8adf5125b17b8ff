/*
 * Recharges one account file's records at the current rates and adds up account headers, in memory
 * only. RecordCharge turns rate times minutes back into Money units. RepriceAccount applies it to
 * each record whose name has a rate and stores the new sum in the header. SumOfHeaders reads only
 * the header of each listed file. A charge or sum beyond Money's range gives nullopt, never a
 * wrapped value.
 */
#include "core/actions/repricing.h"

#include "core/actions/rate_book.h"
#include "core/disk/data_file.h"
#include "core/disk/file_calls.h"
#include "core/values/charge_records.h"
#include "core/values/layouts.h"

#include <cerrno>
#include <string_view>

namespace {

// `scaled` / kUnitsPerWhole to the nearest unit, halves to the even neighbour,
// as a Money product rounds.
template <class Wide>
Wide NearestUnit(Wide scaled)
{
    // Division truncates toward zero, so the remainder keeps the sign of `scaled`. With K =
    // kUnitsPerWhole, 2.5 K gives 2 (even, so it stays), 3.5 K gives 4, and -3.5 K gives -4.
    Wide product = scaled / Money::kUnitsPerWhole;
    const Wide twice = (scaled % Money::kUnitsPerWhole) * 2;
    if (twice > Money::kUnitsPerWhole || (twice == Money::kUnitsPerWhole && (product & 1)))
        ++product;
    else if (twice < -Money::kUnitsPerWhole || (twice == -Money::kUnitsPerWhole && (product & 1)))
        --product;
    return product;
}

} // namespace

std::optional<Money> RecordCharge(Money rate, Money minutes)
{
    // In 64 bits where the product fits, as it does for any real rate and
    // time: a 128-bit division costs several times as much, for every record.
    std::int64_t narrow = 0;
    // Rate and minutes are both in units, so their product carries kUnitsPerWhole twice, and
    // NearestUnit takes one factor out. Two 64-bit factors always fit in 128 bits, so the wide
    // path needs a range check only on the rounded result.
    if (!__builtin_mul_overflow(rate.units, minutes.units, &narrow))
        return ChargeFor(Money::FromUnits(NearestUnit(narrow)), 1);
    const __int128 product = NearestUnit(static_cast<__int128>(rate.units) * minutes.units);
    if (product > INT64_MAX || product < INT64_MIN)
        return std::nullopt;
    return ChargeFor(Money::FromUnits(static_cast<std::int64_t>(product)), 1);
}

std::optional<RepricedAccount> RepriceAccount(const QByteArray& content, RateBook& rates)
{
    RepricedAccount account{content, Money{}};
    if (content.size() < kClientHeaderBytes)
        return account;
    // Iteration reads the unchanged `content`, whose record offsets match the copy byte for byte,
    // so new amounts and the header land in the copy at the same places.
    char* bytes = account.content.data();
    // Stays nullopt from the first charge or sum that does not fit.
    std::optional<Money> sum = Money{};
    ForEachChargeRecord(content, [&](const StoredRecord& record) {
        if (!sum)
            return;
        Money charge = record.amount;
        const std::string_view name(record.nameField.data(), kRecordNameBytes);
        // A record whose name has no rate keeps its stored amount, and that amount still counts in
        // the sum.
        if (const std::optional<Money> rate = rates.RateFor(name)) {
            const std::optional<Money> repriced = RecordCharge(*rate, record.minutes);
            if (!repriced) {
                sum.reset();
                return;
            }
            charge = *repriced;
            StoreMoney(bytes + record.at + kRecordAmountAt, charge);
        }
        sum = AddMoney(*sum, charge);
    });
    if (!sum)
        return std::nullopt;
    StoreMoney(bytes, *sum);
    account.sum = *sum;
    return account;
}

std::optional<Money> SumOfHeaders(const QString& clientsFolder, const QStringList& clientFiles)
{
    Money total{};
    for (const QString& name : clientFiles) {
        const QString path = clientsFolder + name;
        const int fd = OpenDataDescriptor(path, 0);
        if (fd < 0)
            continue; // gone since the listing
        char header[kClientHeaderBytes];
        const ssize_t got = FileCalls::PRead(fd, header, sizeof header, 0);
        const int error = got < 0 ? errno : 0;
        (void)FileCalls::Close(fd);
        if (error != 0)
            throw DataFileError(DataFileError::Action::Read, path, error);
        const Money value = FirstMoneyOf(QByteArrayView(header, got));
        const std::optional<Money> added = AddMoney(total, value);
        if (!added)
            return std::nullopt;
        total = *added;
    }
    return total;
}
