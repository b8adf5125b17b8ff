#include "core/actions/rate_book.h"

#include "core/disk/data_file.h"
#include "core/values/ansi_text.h"
#include "core/values/data_name.h"
#include "core/values/layouts.h"

#include <cstdint>
#include <cstring>

std::size_t RateBook::FieldHash::operator()(std::string_view field) const
{
    std::uint64_t hash = field.size();
    const auto mix = [&hash](std::uint64_t word) {
        hash = (hash ^ word) * 0x9E3779B97F4A7C15ULL;
        hash ^= hash >> 32;
    };
    std::size_t at = 0;
    for (; field.size() - at >= sizeof(std::uint64_t); at += sizeof(std::uint64_t)) {
        std::uint64_t word = 0;
        std::memcpy(&word, field.data() + at, sizeof word);
        mix(word);
    }
    std::uint64_t tail = 0;
    if (at < field.size())
        std::memcpy(&tail, field.data() + at, field.size() - at);
    mix(tail);
    return static_cast<std::size_t>(hash);
}

RateBook::RateBook(QString staffFolder) : folder_(std::move(staffFolder))
{
    for (const QString& file : ListDataFiles(folder_, UnreadableFolder::Throws)) {
        files_.insert(file);
        const QString key = file.toCaseFolded();
        const auto found = folded_.constFind(key);
        if (found == folded_.constEnd())
            folded_.insert(key, file);
        else
            folded_[key] = QString();
    }
}

std::optional<Money> RateBook::RateFor(std::string_view nameField)
{
    // Looked up by the field as stored: the blanks are cut once for each
    // field that differs, not once for each record.
    const auto cached = byField_.find(nameField);
    if (cached != byField_.end())
        return cached->second;
    std::string_view name = nameField;
    while (!name.empty() && name.back() == ' ')
        name.remove_suffix(1);
    const std::optional<Money> rate = Look(name);
    byField_.emplace(std::string(nameField), rate);
    return rate;
}

std::optional<Money> RateBook::Look(std::string_view field)
{
    const QString name = FromAnsi(QByteArray(field.data(), static_cast<qsizetype>(field.size())));
    // A name Add would refuse ("../Tot", "a/b", "") was not written by the
    // program and is not looked up at all.
    if (CheckDataName(name, EntryKind::Rate))
        return std::nullopt;
    const QString file = FileFor(name);
    if (file.isEmpty())
        return std::nullopt;
    const auto cached = byFile_.constFind(file);
    if (cached != byFile_.constEnd())
        return *cached;
    const std::optional<Money> rate = ReadRateFile(file);
    byFile_.insert(file, rate);
    return rate;
}

QString RateBook::FileFor(const QString& name) const
{
    const QString exact = name + QStringLiteral(".dat");
    if (files_.contains(exact))
        return exact;
    return folded_.value(exact.toCaseFolded());
}

std::optional<Money> RateBook::ReadRateFile(const QString& fileName)
{
    const QString path = folder_ + fileName;
    // Gone since the listing: no rate, and nothing is made in its place.
    const std::optional<QByteArray> bytes = ReadDataFile(path);
    if (!bytes)
        return std::nullopt;
    if (bytes->isEmpty()) {
        emptyFiles_.append(path);
        return std::nullopt;
    }
    // One to seven bytes hold no rate the program wrote: repricing at 0 would
    // wipe the charges, so the records keep theirs and the file stays.
    if (bytes->size() < kMoneyBytes)
        return std::nullopt;
    return DecodeMoney(*bytes);
}
