#pragma once
// The charge rates as one recalculation sees them: the staff folder is listed
// once, and each rate file is read at most once however many records name it.
//
// A record's name finds its rate file only through that listing, never by
// joining the name to a path: the name must be one the program could have
// stored (the rule of Add), and the file is "<name>.dat" exactly, else the one
// entry that equals it without regard to letter case (the file system the data
// came from made no difference between the two). No rate for a name means the
// record keeps its stored charge; looking up a missing rate creates no file.

#include "core/values/money.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

class RateBook {
public:
    // Lists `staffFolder` (ends in '/'). Throws DataFileError when it cannot
    // be read: no listing is not the same as no rates.
    explicit RateBook(QString staffFolder);

    // The rate for a record's name field, given whole as it is stored
    // (Windows-1252, padded with blanks). nullopt: no usable rate file, the
    // record keeps its charge. Throws DataFileError when a rate file cannot be
    // read.
    std::optional<Money> RateFor(std::string_view nameField);

    // Rate files found existing and empty (a rate that no longer exists). The
    // run deletes them within its change, so that a failed run changes nothing.
    const QStringList& EmptyRateFiles() const { return emptyFiles_; }

private:
    // Every record's whole name field is hashed: eight bytes at a step.
    struct FieldHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view field) const;
    };

    std::optional<Money> Look(std::string_view field); // blanks cut
    QString FileFor(const QString& name) const;
    std::optional<Money> ReadRateFile(const QString& fileName);

    QString folder_;
    QSet<QString> files_;
    // Case-folded file name -> the one file that folds to it; empty when two do.
    QHash<QString, QString> folded_;
    std::unordered_map<std::string, std::optional<Money>, FieldHash, std::equal_to<>> byField_;
    QHash<QString, std::optional<Money>> byFile_;
    QStringList emptyFiles_;
};
