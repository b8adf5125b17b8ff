#include "core/reading/history_reading.h"

#include "core/reading/history_fields.h"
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
        if (!action || !ReadHistoryTime(fields_[0], &dates_, &entry->julianDay, &entry->utcSeconds))
            return false;
        entry->action = *action;
        entry->workedJulianDay = 0;
        qint64 workedSeconds = 0;
        if (entry->hasWorked
            && !ReadHistoryTime(entry->worked, &workedDates_, &entry->workedJulianDay, &workedSeconds))
            return false;
        return ReadOptional(entry->minutes, &entry->minutesValue, ReadHistoryMinutes)
            && ReadOptional(entry->amount, &entry->amountValue, ReadHistoryAmount)
            && ReadOptional(entry->charges, &entry->chargesValue, ReadHistoryAmount)
            && ReadHistoryAmount(entry->total, &entry->totalValue);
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
    return ReadHistoryAmount(text, &value) ? std::optional(value) : std::nullopt;
}

std::optional<std::int64_t> ParseHistoryMinutes(QByteArrayView text)
{
    std::int64_t value = 0;
    return ReadHistoryMinutes(text, &value) ? std::optional(value) : std::nullopt;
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
