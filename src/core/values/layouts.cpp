/*
 * Moves Money between memory and the data files' 8-byte little-endian fields, and builds a charge
 * record from them; every encoder and decoder goes through StoreMoney or LoadMoney.
 */
#include "core/values/layouts.h"

#include "core/values/ansi_text.h"

#include <QtEndian>

// One unaligned little-endian access each: recalculation makes two for every
// charge record.
void StoreMoney(char* at, Money value)
{
    qToLittleEndian<qint64>(value.units, at);
}

Money LoadMoney(const char* at)
{
    return Money::FromUnits(qFromLittleEndian<qint64>(at));
}

QByteArray EncodeMoney(Money value)
{
    QByteArray bytes(kMoneyBytes, '\0');
    StoreMoney(bytes.data(), value);
    return bytes;
}

Money DecodeMoney(const QByteArray& bytes, int offset)
{
    return LoadMoney(bytes.constData() + offset);
}

Money FirstMoneyOf(QByteArrayView bytes)
{
    // A view shorter than eight bytes gives 0, so an empty or cut file reads as zero rather than
    // past its end.
    return bytes.size() >= kMoneyBytes ? LoadMoney(bytes.data()) : Money{};
}

std::optional<QByteArray> EncodeChargeRecord(const ChargeRecord& record)
{
    std::optional<QByteArray> name = ToAnsi(record.name);
    if (!name || name->size() > kRecordNameBytes)
        return std::nullopt;
    // Padded to exactly 50 bytes, so with the two values the record is 66 bytes.
    QByteArray bytes = name->leftJustified(kRecordNameBytes, ' ');
    bytes += EncodeMoney(record.minutes);
    bytes += EncodeMoney(record.amount);
    return bytes;
}
