#include "support/file_layouts.h"

#include "core/values/ansi_text.h"

namespace {

// Bytes [offset, offset + count) padded with `fill` where the data runs out.
QByteArray Field(const QByteArray& bytes, int offset, int count, char fill)
{
    QByteArray field = bytes.mid(offset, count);
    if (field.size() < count)
        field.append(QByteArray(count - field.size(), fill));
    return field;
}

Money MoneyField(const QByteArray& bytes, int offset)
{
    if (bytes.size() - offset < kMoneyBytes)
        return Money{};
    return DecodeMoney(bytes, offset);
}

} // namespace

ChargeRecord DecodeChargeRecord(const QByteArray& bytes, int offset)
{
    ChargeRecord record;
    QByteArray name = Field(bytes, offset, kRecordNameBytes, ' ');
    while (name.endsWith(' '))
        name.chop(1);
    record.name = FromAnsi(name);
    record.minutes = MoneyField(bytes, offset + kRecordNameBytes);
    record.amount = MoneyField(bytes, offset + kRecordNameBytes + kMoneyBytes);
    return record;
}

QByteArray EncodeTotalFile(const TotalFile& file)
{
    return EncodeMoney(file.totalOutstanding);
}

QByteArray EncodeRateFile(const RateFile& file)
{
    return EncodeMoney(file.rate);
}

std::optional<QByteArray> EncodeClientAccountFile(const ClientAccountFile& file)
{
    QByteArray bytes = EncodeMoney(file.chargesToDate);
    for (const ChargeRecord& record : file.records) {
        const std::optional<QByteArray> encoded = EncodeChargeRecord(record);
        if (!encoded)
            return std::nullopt;
        bytes += *encoded;
    }
    return bytes;
}

TotalFile DecodeTotalFile(const QByteArray& bytes)
{
    return TotalFile{MoneyField(bytes, 0)};
}

RateFile DecodeRateFile(const QByteArray& bytes)
{
    return RateFile{MoneyField(bytes, 0)};
}

ClientAccountFile DecodeClientAccountFile(const QByteArray& bytes)
{
    ClientAccountFile file;
    file.chargesToDate = MoneyField(bytes, 0);
    for (int at = kClientHeaderBytes; bytes.size() - at > 1; at += kRecordBytes)
        file.records.push_back(DecodeChargeRecord(bytes, at));
    return file;
}
