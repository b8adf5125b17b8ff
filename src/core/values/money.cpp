#include "core/values/money.h"

#include <charconv>
#include <cmath>
#include <iterator>
#include <string>

std::optional<Money> AddMoney(Money a, Money b)
{
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a.units, b.units, &sum))
        return std::nullopt;
    return Money::FromUnits(sum);
}

std::optional<Money> SubtractMoney(Money a, Money b)
{
    std::int64_t difference = 0;
    if (__builtin_sub_overflow(a.units, b.units, &difference))
        return std::nullopt;
    return Money::FromUnits(difference);
}

std::optional<Money> MoneyFromDouble(double value)
{
    if (std::isnan(value))
        return std::nullopt;
    // The default rounding mode of nearbyint is to nearest, ties to even.
    const double scaled = std::nearbyint(value * static_cast<double>(Money::kUnitsPerWhole));
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double kLimit = 9223372036854775808.0;
    if (!(scaled < kLimit) || scaled < -kLimit)
        return std::nullopt;
    return Money::FromUnits(static_cast<std::int64_t>(scaled));
}

namespace {

// The longest text ("-922337203685477.58") has 19 characters.
constexpr std::size_t kLongestMoneyText = 24;

// Writes FormatMoney's text so that it ends at `end`, one character a unit;
// returns where it starts.
template <class Unit>
Unit* WriteMoneyTextBefore(Unit* end, Money value)
{
    const bool negative = value.units < 0;
    // Work on the magnitude as unsigned so that the smallest value has one too.
    const std::uint64_t magnitude = negative ? (~static_cast<std::uint64_t>(value.units) + 1)
                                             : static_cast<std::uint64_t>(value.units);
    std::uint64_t whole = magnitude / Money::kUnitsPerWhole;
    const auto cents = static_cast<unsigned>((magnitude % Money::kUnitsPerWhole) / 100);
    Unit* start = end;
    *--start = static_cast<Unit>('0' + cents % 10);
    *--start = static_cast<Unit>('0' + cents / 10);
    *--start = '.';
    do {
        *--start = static_cast<Unit>('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    if (negative)
        *--start = '-';
    return start;
}

} // namespace

QString FormatMoney(Money value)
{
    // Written from the end into a buffer that holds the longest text: one
    // allocation for the string.
    char16_t buffer[kLongestMoneyText];
    const char16_t* start = WriteMoneyTextBefore(std::end(buffer), value);
    return QString(reinterpret_cast<const QChar*>(start), std::end(buffer) - start);
}

void AppendMoneyText(QByteArray* out, Money value)
{
    char buffer[kLongestMoneyText];
    const char* start = WriteMoneyTextBefore(std::end(buffer), value);
    out->append(start, std::end(buffer) - start);
}

double ReadNumber(const QString& text)
{
    // Gather the characters that make up the number, leaving out the blanks
    // that may stand anywhere inside it, then convert the collected text.
    std::string number;
    bool digits = false;
    bool point = false;
    bool exponent = false;
    bool exponentDigits = false;
    std::size_t beforeExponent = 0;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c == u' ' || c == u'\t' || c == u'\n')
            continue;
        if ((c == u'+' || c == u'-') && number.empty()) {
            number += static_cast<char>(c);
        } else if (c >= u'0' && c <= u'9') {
            number += static_cast<char>(c);
            (exponent ? exponentDigits : digits) = true;
        } else if (c == u'.' && !point && !exponent) {
            number += '.';
            point = true;
        } else if ((c == u'e' || c == u'E' || c == u'd' || c == u'D') && !exponent && digits) {
            beforeExponent = number.size();
            number += 'e';
            exponent = true;
        } else if ((c == u'+' || c == u'-') && exponent && number.back() == 'e') {
            number += static_cast<char>(c);
        } else {
            break;
        }
    }
    if (!digits)
        return 0.0;
    if (exponent && !exponentDigits)
        number.resize(beforeExponent);
    const char* first = number.data();
    if (*first == '+')
        ++first;
    double value = 0.0;
    const auto [end, error] = std::from_chars(first, number.data() + number.size(), value);
    (void)end;
    if (error == std::errc::result_out_of_range) {
        // from_chars leaves the value alone on overflow and underflow: tell
        // them apart by the exponent's sign.
        const bool tiny = exponent && number.find("e-") != std::string::npos;
        const bool minus = number.front() == '-';
        if (tiny)
            return minus ? -0.0 : 0.0;
        return minus ? -HUGE_VAL : HUGE_VAL;
    }
    return value;
}

Money CutToCents(Money value)
{
    return Money::FromUnits(value.units - value.units % 100);
}

std::optional<Money> ChargeFor(Money rate, std::int64_t minutes)
{
    __int128 product = static_cast<__int128>(rate.units) * minutes;
    // Quotient by 60, rounded to the nearest unit with halves to the even one.
    __int128 quotient = product / 60;
    const __int128 remainder = product % 60;
    const __int128 twice = remainder * 2;
    if (twice > 60 || (twice == 60 && (quotient & 1)))
        ++quotient;
    else if (twice < -60 || (twice == -60 && (quotient & 1)))
        --quotient;
    if (product > static_cast<__int128>(INT64_MAX) || product < static_cast<__int128>(INT64_MIN))
        return std::nullopt; // the product itself must be a Money value
    if (quotient > INT64_MAX || quotient < INT64_MIN)
        return std::nullopt;
    return CutToCents(Money::FromUnits(static_cast<std::int64_t>(quotient)));
}

std::optional<Money> RateFromText(const QString& text)
{
    const std::optional<Money> money = MoneyFromDouble(ReadNumber(text));
    if (!money)
        return std::nullopt;
    return CutToCents(*money);
}
