#include "core/reading/history_reading.h"

#include "core/reading/plain_fields.h"

#include <array>
#include <cstring>
#include <string>

namespace {

constexpr HistoryAction kActions[] = {
    HistoryAction::Post,        HistoryAction::AddClient,  HistoryAction::ResetClient,
    HistoryAction::DeleteClient, HistoryAction::AddRate,   HistoryAction::ChangeRate,
    HistoryAction::DeleteRate,  HistoryAction::Recalculate, HistoryAction::RestoreClient,
    HistoryAction::Repair,
};
// Their names, as HistoryActionName writes them, in the same order.
constexpr std::string_view kActionNames[] = {
    "post",     "add-client",  "reset-client", "delete-client",
    "add-rate", "change-rate", "delete-rate",  "recalculate", "restore-client",
    "repair",
};

constexpr int kFields = 8;
// An imported charge's line has one more: the time the work was done.
constexpr int kMostFields = kFields + 1;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool AllDigits(QByteArrayView text)
{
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
    return (at[0] - '0') * 10 + (at[1] - '0');
}

// Days since the start of the Julian period, for a date of the proleptic
// Gregorian calendar from year 1 on (as QDate counts them).
qint64 JulianDayOf(int year, int month, int day)
{
    const int a = (14 - month) / 12;
    const qint64 y = year + 4800 - a;
    const int m = month + 12 * a - 3;
    return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

bool IsLeapYear(int year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// The lines of a month share a few dates: each is read once.
struct DateCache {
    char text[10] = {};
    bool filled = false;
    bool valid = false;
    qint64 julianDay = 0;
};

// "2026-12-17T10:45:12+01:00", exactly as HistoryTime writes it: a date QDate
// takes (no year 0), a time of the day, an offset of at most 23:59.
bool ReadTime(QByteArrayView text, DateCache* cache, qint64* julianDay, qint64* utcSeconds)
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
    if (!cache->filled || std::memcmp(cache->text, t, 10) != 0) {
        std::memcpy(cache->text, t, 10);
        cache->filled = true;
        const int year = TwoDigits(t) * 100 + TwoDigits(t + 2);
        const int month = TwoDigits(t + 5);
        const int day = TwoDigits(t + 8);
        static constexpr int kDaysIn[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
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
    const int offset = (offsetHours * 60 + offsetMinutes) * 60 * (t[19] == '-' ? -1 : 1);
    constexpr qint64 kJulianDayOf1970 = 2440588;
    *julianDay = cache->julianDay;
    *utcSeconds = (cache->julianDay - kJulianDayOf1970) * 86400 + hour * 3600 + minute * 60
                      + second - offset;
    return true;
}

// The most whole cents an amount may hold either side of zero: beyond them
// it leaves Money's range.
constexpr std::uint64_t kMostCents =
    static_cast<std::uint64_t>(INT64_MAX / (Money::kUnitsPerWhole / 100));

// An amount in the file's form whose value Money holds: at most fifteen
// places before the point (so that the count of cents cannot wrap) and no
// more cents than Money holds, read in one pass.
bool ReadAmount(QByteArrayView text, Money* value)
{
    const bool negative = text.startsWith('-');
    const QByteArrayView digits = negative ? text.sliced(1) : text;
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
        cents = cents * 10 + digit(i);
    }
    other |= digit(point + 1) > 9 || digit(point + 2) > 9;
    cents = cents * 100 + digit(point + 1) * 10 + digit(point + 2);
    if (other || cents > kMostCents)
        return false;
    const std::uint64_t units = cents * (Money::kUnitsPerWhole / 100);
    *value = Money::FromUnits(static_cast<std::int64_t>(negative ? 0 - units : units));
    return true;
}

bool ReadMinutes(QByteArrayView text, std::int64_t* value)
{
    const bool negative = text.startsWith('-');
    const QByteArrayView digits = negative ? text.sliced(1) : text;
    if (!AllDigits(digits) || digits.size() > 18)
        return false;
    const auto magnitude = static_cast<std::int64_t>(DigitsValue(digits));
    *value = negative ? -magnitude : magnitude;
    return true;
}

// An empty number does not apply; any other must read.
template <typename Value, typename Reader>
bool ReadOptional(QByteArrayView text, std::optional<Value>* value, Reader read)
{
    if (text.isEmpty()) {
        value->reset();
        return true;
    }
    return read(text, &value->emplace());
}

class Scanner {
public:
    explicit Scanner(const QByteArray& bytes)
        : begin_(bytes.constData()), end_(bytes.constData() + bytes.size())
    {
    }

    void Run(const std::function<void(const HistoryEntry&)>& sound,
             const std::function<void(int line)>& damaged)
    {
        const char* at = begin_;
        int line = 1;
        if (QByteArrayView(begin_, end_ - begin_).startsWith(kHistoryHeader)) {
            at += kHistoryHeader.size();
            line = 2;
        }
        // One entry for every record, each of its parts set anew (cheaper
        // than a fresh one each time).
        HistoryEntry entry;
        while (at < end_) {
            const char* const start = at;
            const int first = line;
            entry.quoted = 0;
            entry.ascii = true;
            if ((ReadPlain(&at, &line, &entry) || ReadFields(&at, &line, &entry))
                && ReadValues(&entry)) {
                entry.line = QByteArrayView(start, at - start);
                entry.lineNumber = first;
                sound(entry);
                continue;
            }
            damaged(first);
            const void* end = std::memchr(start, '\n', static_cast<size_t>(end_ - start));
            at = end ? static_cast<const char*>(end) + 1 : end_;
            line = first + 1;
        }
    }

private:
    // A plain record (no quote, no line break inside it) with the header's
    // fields (nine with the time worked), all at once; false, having read
    // nothing, for any other line, which ReadFields judges.
    bool ReadPlain(const char** cursor, int* line, HistoryEntry* entry)
    {
        const char* const start = *cursor;
        const void* found = std::memchr(start, '\n', static_cast<size_t>(end_ - start));
        if (!found)
            return false;
        const char* const lf = static_cast<const char*>(found);
        if (lf == start || lf[-1] != '\r')
            return false;
        bool ascii = true;
        const int count = SplitPlainFields(QByteArrayView(start, lf - 1 - start), fields_.data(),
                                           kMostFields, &ascii);
        if (count != kFields && count != kMostFields)
            return false;
        entry->ascii = ascii;
        *cursor = lf + 1;
        ++*line;
        Publish(entry, count);
        return true;
    }

    // The `count` fields read into the entry.
    void Publish(HistoryEntry* entry, int count) const
    {
        entry->time = fields_[0];
        entry->actionName = fields_[1];
        entry->client = fields_[2];
        entry->staff = fields_[3];
        entry->minutes = fields_[4];
        entry->amount = fields_[5];
        entry->charges = fields_[6];
        entry->total = fields_[7];
        entry->hasWorked = count == kMostFields;
        entry->worked = entry->hasWorked ? fields_[kFields] : QByteArrayView();
    }

    // One record's eight fields (nine with the time worked) up to its CR LF;
    // false as soon as it breaks the rules (a tenth field, a line end that is not CR LF, a quote inside
    // a field or text after a closing one, a quote never closed, no CR LF).
    bool ReadFields(const char** cursor, int* line, HistoryEntry* entry)
    {
        const char* at = *cursor;
        for (int field = 0;; ++field) {
            if (field == kMostFields)
                return false;
            if (at < end_ && *at == '"') {
                if (!ReadQuoted(&at, line, field, entry))
                    return false;
            } else {
                const char* const start = at;
                // To a separator, a quote or a line break.
                for (; at < end_ && *at != ',' && *at != '"' && *at != '\r' && *at != '\n'; ++at)
                    if (static_cast<unsigned char>(*at) >= 0x80)
                        entry->ascii = false;
                fields_[field] = QByteArrayView(start, at - start);
            }
            if (at == end_)
                return false;
            if (*at == ',') {
                ++at;
                continue;
            }
            if (*at != '\r' || at + 1 == end_ || at[1] != '\n')
                return false;
            *cursor = at + 2;
            ++*line;
            if (field < kFields - 1)
                return false;
            Publish(entry, field + 1);
            return true;
        }
    }

    // A field in quotes from its opening quote at `*cursor`: a doubled quote
    // stands for one; line breaks are part of the text.
    bool ReadQuoted(const char** cursor, int* line, int field, HistoryEntry* entry)
    {
        const char* const text = *cursor + 1;
        const char* at = text;
        bool doubled = false;
        for (;;) {
            const void* quote = std::memchr(at, '"', static_cast<size_t>(end_ - at));
            if (!quote)
                return false; // the file was cut inside it
            at = static_cast<const char*>(quote);
            if (at + 1 < end_ && at[1] == '"') {
                doubled = true;
                at += 2;
                continue;
            }
            break;
        }
        const QByteArrayView raw(text, at - text);
        for (const char c : raw) {
            if (c == '\n')
                ++*line;
            if (static_cast<unsigned char>(c) >= 0x80)
                entry->ascii = false;
        }
        if (doubled) {
            std::string& own = unquoted_[static_cast<size_t>(field)];
            own.clear();
            for (qsizetype i = 0; i < raw.size(); ++i) {
                own += raw[i];
                if (raw[i] == '"')
                    ++i;
            }
            fields_[field] = QByteArrayView(own.data(), static_cast<qsizetype>(own.size()));
        } else {
            fields_[field] = raw;
        }
        entry->quoted |= 1u << field;
        *cursor = at + 1;
        return true;
    }

    bool ReadValues(HistoryEntry* entry)
    {
        const std::optional<HistoryAction> action = HistoryActionNamed(fields_[1]);
        if (!action || !ReadTime(fields_[0], &dates_, &entry->julianDay, &entry->utcSeconds))
            return false;
        entry->action = *action;
        entry->workedJulianDay = 0;
        qint64 workedSeconds = 0;
        if (entry->hasWorked
            && !ReadTime(entry->worked, &workedDates_, &entry->workedJulianDay, &workedSeconds))
            return false;
        return ReadOptional(entry->minutes, &entry->minutesValue, ReadMinutes)
            && ReadOptional(entry->amount, &entry->amountValue, ReadAmount)
            && ReadOptional(entry->charges, &entry->chargesValue, ReadAmount)
            && ReadAmount(entry->total, &entry->totalValue);
    }

    const char* begin_;
    const char* end_;
    std::array<QByteArrayView, kMostFields> fields_;
    std::array<std::string, kMostFields> unquoted_;
    DateCache dates_;
    DateCache workedDates_;
};

} // namespace

std::optional<HistoryAction> HistoryActionNamed(QByteArrayView name)
{
    const std::string_view text(name.data(), static_cast<size_t>(name.size()));
    for (size_t i = 0; i < std::size(kActions); ++i)
        if (kActionNames[i] == text)
            return kActions[i];
    return std::nullopt;
}

std::optional<Money> ParseHistoryAmount(QByteArrayView text)
{
    Money value;
    return ReadAmount(text, &value) ? std::optional(value) : std::nullopt;
}

std::optional<std::int64_t> ParseHistoryMinutes(QByteArrayView text)
{
    std::int64_t value = 0;
    return ReadMinutes(text, &value) ? std::optional(value) : std::nullopt;
}

bool IsWrittenAmount(QByteArrayView text)
{
    const bool negative = text.startsWith('-');
    const QByteArrayView digits = negative ? text.sliced(1) : text;
    const qsizetype whole = digits.size() - 3;
    // At most 14 places before the point: every such value fits in Money.
    return whole >= 1 && whole <= 14 && (whole == 1 || digits[0] != '0')
        && !(negative && digits == "0.00");
}

bool IsWrittenMinutes(QByteArrayView text)
{
    const bool negative = text.startsWith('-');
    const QByteArrayView digits = negative ? text.sliced(1) : text;
    return !digits.isEmpty() && (digits.size() == 1 || digits[0] != '0')
        && !(negative && digits == "0");
}

void ScanHistory(const QByteArray& bytes, const std::function<void(const HistoryEntry&)>& sound,
                 const std::function<void(int line)>& damaged)
{
    Scanner(bytes).Run(sound, damaged);
}
