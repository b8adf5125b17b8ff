#include "core/rate_book.h"

#include "core/ansi_text.h"
#include "core/data_file.h"
#include "core/data_name.h"
#include "core/layouts.h"

RateBook::RateBook(QString staffFolder) : folder_(std::move(staffFolder))
{
    for (const QString& file : ReadDataFolder(folder_)) {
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
    const auto cached = byField_.find(nameField);
    if (cached != byField_.end())
        return cached->second;
    const std::optional<Money> rate = Look(nameField);
    byField_.emplace(std::string(nameField), rate);
    return rate;
}

std::optional<Money> RateBook::Look(std::string_view nameField)
{
    const QString name = FromAnsi(QByteArray(nameField.data(), static_cast<int>(nameField.size())));
    // A name Add would refuse ("../Tot", "a/b", "") was not written by the
    // program and is not looked up at all.
    if (CheckDataName(name) != DataNameProblem::None)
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
