/*
 * Writes and reads Money as kMoneyBytes bytes, least significant first, and builds a charge record
 * as the blank-padded ANSI name field followed by the encoded minutes and then the amount.
 */
#include "core/layouts.h"

#include "core/ansi_text.h"

void StoreMoney(char* at, Money value)
{
    // The units go through their unsigned bit pattern, so that the right shift never copies the
    // sign; 300 units store 0x2C, 0x01, then zero bytes.
    auto bits = static_cast<std::uint64_t>(value.units);
    for (int i = 0; i < kMoneyBytes; ++i) {
        at[i] = static_cast<char>(bits & 0xFF);
        bits >>= 8;
    }
}

Money LoadMoney(const char* at)
{
    std::uint64_t bits = 0;
    for (int i = kMoneyBytes - 1; i >= 0; --i)
        bits = (bits << 8) | static_cast<unsigned char>(at[i]);
    return Money::FromUnits(static_cast<std::int64_t>(bits));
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

std::optional<QByteArray> EncodeChargeRecord(const ChargeRecord& record)
{
    std::optional<QByteArray> name = ToAnsi(record.name);
    // A name with no ANSI form, or longer than the field, gives no record rather than a cut name.
    if (!name || name->size() > kRecordNameBytes)
        return std::nullopt;
    QByteArray bytes = name->leftJustified(kRecordNameBytes, ' ');
    bytes += EncodeMoney(record.minutes);
    bytes += EncodeMoney(record.amount);
    return bytes;
}
