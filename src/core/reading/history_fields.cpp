/*
 * Reads the history's moments, amounts and minutes straight from their bytes, checking each form
 * and range in the same pass that computes the value. A moment is checked at fixed positions, and
 * its date becomes a Julian day through a caller's DateCache, so lines that repeat the previous
 * date skip the calendar work. Amounts become Money through a count of cents, and minutes a signed
 * 64-bit count, with digit limits that keep the arithmetic from wrapping.
 */
#include "core/reading/history_fields.h"

#include <cstring>

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool AllDigits(QByteArrayView text)
{
    // Empty text is no number: without this check, "-" alone would read as minus zero.
    if (text.isEmpty())
        return false;
    for (const char c : text)
        if (!IsDigit(c))
            return false;
    return true;
}

// The value of digits already checked.
std::uint64_t DigitsValue(QByteArrayView digits)
{
    std::uint64_t value = 0;
    for (const char c : digits)
        value = value * 10 + static_cast<unsigned>(c - '0');
    return value;
}

int TwoDigits(const char* at)
{
    // Both bytes must already be known digits; "09" gives 9.
    return (at[0] - '0') * 10 + (at[1] - '0');
}

// Days since the start of the Julian period, for a date of the proleptic
// Gregorian calendar from year 1 on (as QDate counts them).
qint64 JulianDayOf(int year, int month, int day)
{
    // March counts as month 0, so February and its leap day end the counted year; for 1970-01-01,
    // a = 1, y = 6769, m = 10, and the sum is 2440588, the day ReadHistoryTime measures 1970 from.
    const int a = (14 - month) / 12;
    const qint64 y = year + 4800 - a;
    const int m = month + 12 * a - 3;
    return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

bool IsLeapYear(int year)
{
    // Gregorian rule: 2000 is a leap year, 1900 is not.
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// The most whole cents an amount may hold either side of zero: beyond them
// it leaves Money's range.
constexpr std::uint64_t kMostCents =
    static_cast<std::uint64_t>(INT64_MAX / (Money::kUnitsPerWhole / 100));

} // namespace

bool ReadHistoryTime(QByteArrayView text, DateCache* cache, qint64* julianDay, qint64* utcSeconds)
{
    if (text.size() != 25)
        return false;
    const char* t = text.data();
    if (t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':'
        || (t[19] != '+' && t[19] != '-') || t[22] != ':')
        return false;
    static constexpr int kDigitsAt[] = {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18, 20, 21, 23, 24};
    bool other = false; // a byte that is no digit
    for (const int at : kDigitsAt)
        other |= static_cast<unsigned>(static_cast<unsigned char>(t[at])) - unsigned{'0'} > 9;
    if (other)
        return false;
    // Only the date part, the first ten bytes, is cached, with its validity, so a repeated
    // impossible date is rejected without recomputing; the cache is updated even when the call
    // then returns false.
    if (!cache->filled || std::memcmp(cache->text, t, 10) != 0) {
        std::memcpy(cache->text, t, 10);
        cache->filled = true;
        const int year = TwoDigits(t) * 100 + TwoDigits(t + 2);
        const int month = TwoDigits(t + 5);
        const int day = TwoDigits(t + 8);
        static constexpr int kDaysIn[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        // February 29 passes only in a leap year: 2024-02-29 reads, 2023-02-29 does not.
        cache->valid = year >= 1 && month >= 1 && month <= 12 && day >= 1
                    && day <= kDaysIn[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
        cache->julianDay = cache->valid ? JulianDayOf(year, month, day) : 0;
    }
    const int hour = TwoDigits(t + 11);
    const int minute = TwoDigits(t + 14);
    const int second = TwoDigits(t + 17);
    const int offsetHours = TwoDigits(t + 20);
    const int offsetMinutes = TwoDigits(t + 23);
    if (!cache->valid || hour > 23 || minute > 59 || second > 59 || offsetHours > 23
        || offsetMinutes > 59)
        return false;
    // The offset is how far local time runs ahead of UTC, so it is subtracted:
    // 1970-01-01T01:00:00+01:00 gives 3600 local seconds less 3600, that is 0.
    const int offset = (offsetHours * 60 + offsetMinutes) * 60 * (t[19] == '-' ? -1 : 1);
    constexpr qint64 kJulianDayOf1970 = 2440588;
    *julianDay = cache->julianDay;
    *utcSeconds = (cache->julianDay - kJulianDayOf1970) * 86400 + hour * 3600 + minute * 60
                      + second - offset;
    return true;
}

bool ReadHistoryAmount(QByteArrayView text, Money* value)
{
    const bool negative = text.startsWith('-');
    const QByteArrayView digits = negative ? text.sliced(1) : text;
    // The point must stand three bytes from the end, leaving exactly two decimals and one to
    // fifteen digits before it; empty text gives -3 and fails.
    const qsizetype point = digits.size() - 3;
    if (point < 1 || point > 15 || digits[point] != '.')
        return false;
    const char* const at = digits.data();
    const auto digit = [at](qsizetype i) {
        return static_cast<unsigned>(static_cast<unsigned char>(at[i])) - unsigned{'0'};
    };
    std::uint64_t cents = 0;
    bool other = false; // a byte that is no digit
    for (qsizetype i = 0; i < point; ++i) {
        other |= digit(i) > 9;
        // The sum goes on past a bad byte; it is discarded below once `other` is set.
        cents = cents * 10 + digit(i);
    }
    other |= digit(point + 1) > 9 || digit(point + 2) > 9;
    // For "-12.50": twelve whole, then 12 * 100 + 5 * 10 + 0 = 1250 cents; fifteen digits and two
    // decimals stay below 10^17.
    cents = cents * 100 + digit(point + 1) * 10 + digit(point + 2);
    // Capping cents at kMostCents keeps the product with the units per cent within INT64_MAX.
    if (other || cents > kMostCents)
        return false;
    // For a negative amount, 0 - units wraps in unsigned arithmetic and converts back to minus
    // units.
    const std::uint64_t units = cents * (Money::kUnitsPerWhole / 100);
    *value = Money::FromUnits(static_cast<std::int64_t>(negative ? 0 - units : units));
    return true;
}

bool ReadHistoryMinutes(QByteArrayView text, std::int64_t* value)
{
    const bool negative = text.startsWith('-');
    const QByteArrayView digits = negative ? text.sliced(1) : text;
    // Eighteen digits stay below 10^18, under INT64_MAX, so neither the value nor its negation
    // overflows; "-0" reads as 0.
    if (!AllDigits(digits) || digits.size() > 18)
        return false;
    const auto magnitude = static_cast<std::int64_t>(DigitsValue(digits));
    *value = negative ? -magnitude : magnitude;
    return true;
}
