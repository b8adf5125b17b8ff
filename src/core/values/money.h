#pragma once
// Currency as the data files keep it: a signed 64-bit count of 1/10000 units.
// Every conversion that can leave the range reports it instead of wrapping.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

struct Money {
    static constexpr std::int64_t kUnitsPerWhole = 10000;
    std::int64_t units = 0;

    static constexpr Money FromUnits(std::int64_t u) { return Money{u}; }
    static constexpr Money FromWhole(std::int64_t whole) { return Money{whole * kUnitsPerWhole}; }

    friend constexpr bool operator==(Money, Money) = default;
    friend constexpr auto operator<=>(Money, Money) = default;
};

inline constexpr Money kMoneyMax = Money::FromUnits(INT64_MAX);
inline constexpr Money kMoneyMin = Money::FromUnits(INT64_MIN);

// Sum and difference; nullopt when the result does not fit in Money.
std::optional<Money> AddMoney(Money a, Money b);
std::optional<Money> SubtractMoney(Money a, Money b);

// Nearest 1/10000, an exact half going to the even neighbour; nullopt for
// values outside Money's range and for NaN.
std::optional<Money> MoneyFromDouble(double value);

// Text with exactly two decimals, cut toward zero: 5.257 -> "5.25",
// -5.5 -> "-5.50", 0.5 -> "0.50". A negative value that cuts to zero cents
// keeps its sign ("-0.00"). Point as decimal separator, no grouping.
QString FormatMoney(Money value);
// The same text appended to `out` as bytes, worked out with integer
// arithmetic alone: the history writes several amounts for every account a
// run changes.
void AppendMoneyText(QByteArray* out, Money value);

// The number at the start of the text, '.' as the decimal point. Blanks, tabs
// and line feeds are skipped wherever they stand; an optional sign, digits, one
// point and an exponent (E or D) are read; reading stops at the first
// character that cannot continue the number. No digits give 0. A number too
// large for a double gives +/- infinity.
double ReadNumber(const QString& text);

// The value cut to whole cents toward zero: 112.5075 -> 112.50, -3.999 -> -3.99.
Money CutToCents(Money value);

// The amount charged for `minutes` of work at the hourly `rate`: rate x minutes
// / 60, rounded to the nearest 1/10000 (halves to even), then cut to whole
// cents. nullopt when the product leaves Money's range.
std::optional<Money> ChargeFor(Money rate, std::int64_t minutes);

// A typed rate as it is stored: ReadNumber of the text, to Money, cut to whole
// cents. nullopt when the number does not fit in Money.
std::optional<Money> RateFromText(const QString& text);
