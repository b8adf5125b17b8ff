#pragma once
// Byte layouts of the data files, little-endian throughout:
//   Tot.dat        8 bytes: the total outstanding (Money)
//   rate file      8 bytes: the hourly rate, whole cents (Money)
//   client file    8 bytes of charges to date, then 66-byte charge records
//   charge record  50 bytes of Windows-1252 name padded with blanks,
//                  8 bytes of minutes (Money holding a whole number),
//                  8 bytes of amount (Money, whole cents)

#include "core/values/money.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

inline constexpr int kMoneyBytes = 8;
inline constexpr int kRecordNameBytes = 50;
inline constexpr int kRecordBytes = kRecordNameBytes + 2 * kMoneyBytes;
inline constexpr int kClientHeaderBytes = kMoneyBytes;

// The 8 bytes of a value at `at`, and back.
void StoreMoney(char* at, Money value);
Money LoadMoney(const char* at);

QByteArray EncodeMoney(Money value);
// The first eight bytes as Money; the caller gives at least eight.
Money DecodeMoney(const QByteArray& bytes, int offset = 0);
// The value a data file starts with (the total, a rate, an account's charges
// to date) as the program reads it: a file too short for one holds 0.
Money FirstMoneyOf(QByteArrayView bytes);

struct ChargeRecord {
    QString name;      // trailing blanks dropped when read
    Money minutes;     // whole minutes
    Money amount;      // whole cents
};

// nullopt when the name has a character outside Windows-1252 or is longer
// than the 50-byte field.
std::optional<QByteArray> EncodeChargeRecord(const ChargeRecord& record);
