// How long the money text of one amount takes, beside a floor measured in the
// same run: the same text ("-1234.56": sign, whole units, point, two digits of
// cents cut toward zero) written with std::to_chars into a character buffer
// and made a QString.
//
//   ./build/bench/money_text_bench [amounts [runs]]
//
// Each figure is the median of `runs` (default 15) passes over the same
// `amounts` (default 1,000,000) values, FormatMoney and the floor taking turns.

#include "bench_support.h"
#include "core/values/money.h"

#include <QString>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

QString FloorText(Money value)
{
    char buffer[32];
    char* at = buffer;
    const bool negative = value.units < 0;
    const std::uint64_t magnitude = negative ? (~static_cast<std::uint64_t>(value.units) + 1)
                                             : static_cast<std::uint64_t>(value.units);
    if (negative)
        *at++ = '-';
    at = std::to_chars(at, std::end(buffer), magnitude / 10000).ptr;
    *at++ = '.';
    const unsigned cents = static_cast<unsigned>(magnitude % 10000 / 100);
    *at++ = static_cast<char>('0' + cents / 10);
    *at++ = static_cast<char>('0' + cents % 10);
    return QString::fromLatin1(buffer, at - buffer);
}

template <class Format>
double NanosecondsEach(const std::vector<Money>& values, Format&& format, qsizetype* sink)
{
    const auto start = Clock::now();
    for (const Money value : values)
        *sink += format(value).size();
    return MillisecondsSince(start) * 1e6 / static_cast<double>(values.size());
}

} // namespace

int main(int argc, char** argv)
{
    const long count = argc > 1 ? std::max(1L, std::atol(argv[1])) : 1000000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;

    // Amounts as an office has them: mostly small, some large, some negative.
    std::mt19937_64 random(20261217);
    std::vector<Money> values;
    values.reserve(static_cast<std::size_t>(count));
    for (long i = 0; i < count; ++i) {
        const std::int64_t magnitude = static_cast<std::int64_t>(random() % 100000000000ULL);
        values.push_back(Money::FromUnits(i % 10 == 0 ? -magnitude : magnitude));
    }
    for (const Money value : values) {
        if (FormatMoney(value) != FloorText(value)) {
            std::fprintf(stderr, "the floor's text differs for %lld units\n",
                         static_cast<long long>(value.units));
            return 1;
        }
    }

    qsizetype sink = 0;
    std::vector<double> program, floor;
    for (int run = 0; run < runs; ++run) {
        floor.push_back(NanosecondsEach(values, FloorText, &sink));
        program.push_back(NanosecondsEach(values, FormatMoney, &sink));
    }
    const double p = Median(program), f = Median(floor);
    std::printf("%-28s %12s %12s %8s\n", "case", "program ns", "floor ns", "ratio");
    std::printf("%-28s %12.1f %12.1f %7.2fx\n", "FormatMoney, one amount", p, f, p / f);
    return sink == 0 ? 1 : 0;
}
