#pragma once
// Whole data files as values, for building fixtures and reading results back
// in tests. The program itself reads and writes the fields in place.

#include "core/values/layouts.h"

#include <QByteArray>
#include <optional>
#include <vector>

struct TotalFile {
    Money totalOutstanding;
};

struct RateFile {
    Money rate;
};

struct ClientAccountFile {
    Money chargesToDate;
    std::vector<ChargeRecord> records;
};

ChargeRecord DecodeChargeRecord(const QByteArray& bytes, int offset = 0);

QByteArray EncodeTotalFile(const TotalFile& file);
QByteArray EncodeRateFile(const RateFile& file);
// nullopt when a record's name cannot be encoded.
std::optional<QByteArray> EncodeClientAccountFile(const ClientAccountFile& file);

// Files shorter than their layout read as 0 where the field is missing.
TotalFile DecodeTotalFile(const QByteArray& bytes);
RateFile DecodeRateFile(const QByteArray& bytes);
// Records are read while more than one byte remains after the position; a
// final partial record reads its missing fields as blanks and zeros.
ClientAccountFile DecodeClientAccountFile(const QByteArray& bytes);
