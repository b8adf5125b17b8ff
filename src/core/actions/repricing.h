#pragma once
// Charging the records of one account file again, and adding up headers, with
// no files written: the arithmetic of core/actions/recalculation.h.
//
// Files the program did not write: whole records are repriced, the bytes of a
// final partial record are kept exactly and count nothing, and a file shorter
// than its 8-byte header is left untouched and counts 0.

#include "core/values/money.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

class RateBook;

// The charge of a record: rate x minutes as a Money product (exact for whole
// minutes), then the charge rule's division by 60 and cut to cents.
std::optional<Money> RecordCharge(Money rate, Money minutes);

// One account file repriced: the new content and the sum in its header.
// nullopt when a charge or the sum leaves Money's range. Throws DataFileError
// when a rate file cannot be read.
struct RepricedAccount {
    QByteArray content;
    Money sum;
};
std::optional<RepricedAccount> RepriceAccount(const QByteArray& content, RateBook& rates);

// The sum of the headers of the listed account files (0 for a file shorter
// than a header, nothing for a missing one). nullopt when it does not fit in
// Money. Throws DataFileError.
std::optional<Money> SumOfHeaders(const QString& clientsFolder, const QStringList& clientFiles);
