#pragma once
// Whole data files as values, for building fixtures and reading results back
// in tests. The program itself reads and writes the fields in place.

#include "core/journal/journal_format.h"
#include "core/values/layouts.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

// Amounts in cents, as the fixtures give them.
Money Cents(qint64 cents);
// One stored amount: Tot.dat, a rate file, an account's header.
QByteArray MoneyBytes(qint64 cents);
// One charge record; the name must encode (Windows-1252).
QByteArray ChargeRecordBytes(const QString& staff, qint64 minutes, qint64 cents);
// An account file: the header, then one record per charge (name, cents) of
// one minute each.
QByteArray AccountBytes(qint64 headerCents, const QList<std::pair<QString, qint64>>& charges);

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

// One file a journal keeps.
JournalEntry KeptEntry(JournalEntry::Kind kind, const QByteArray& relative,
                       const QByteArray& bytes = {}, qint64 length = 0);
