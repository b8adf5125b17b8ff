/*
 * Builds whole data files as bytes for test fixtures and reads them back into values, using the
 * core layout's money and charge-record encoders. An account is one stored amount followed by
 * fixed-size charge records. The decoders pad or default whatever a short file lacks instead of
 * reading past its end.
 */
#include "support/file_layouts.h"

#include "core/values/ansi_text.h"

namespace {

// Bytes [offset, offset + count) padded with `fill` where the data runs out.
QByteArray Field(const QByteArray& bytes, int offset, int count, char fill)
{
    QByteArray field = bytes.mid(offset, count);
    // Padding keeps later fields at their fixed offsets even when the file ends inside this one.
    if (field.size() < count)
        field.append(QByteArray(count - field.size(), fill));
    return field;
}

Money MoneyField(const QByteArray& bytes, int offset)
{
    // A field cut short by the end of the file reads as a default Money, so DecodeMoney never sees
    // fewer than kMoneyBytes.
    if (bytes.size() - offset < kMoneyBytes)
        return Money{};
    return DecodeMoney(bytes, offset);
}

} // namespace

Money Cents(qint64 cents)
{
    // Each cent is 100 units here, so Cents(150) passes 15000 units.
    return Money::FromUnits(cents * 100);
}

QByteArray MoneyBytes(qint64 cents)
{
    return EncodeMoney(Cents(cents));
}

QByteArray ChargeRecordBytes(const QString& staff, qint64 minutes, qint64 cents)
{
    return *EncodeChargeRecord({staff, Money::FromWhole(minutes), Cents(cents)});
}

QByteArray AccountBytes(qint64 headerCents, const QList<std::pair<QString, qint64>>& charges)
{
    QByteArray bytes = MoneyBytes(headerCents);
    for (const auto& [name, cents] : charges)
        bytes += ChargeRecordBytes(name, 1, cents);
    return bytes;
}

ChargeRecord DecodeChargeRecord(const QByteArray& bytes, int offset)
{
    ChargeRecord record;
    QByteArray name = Field(bytes, offset, kRecordNameBytes, ' ');
    // Stored names are blank-padded to the field width, so the trailing blanks are cut before the
    // text is converted.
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
        // A single record that cannot be encoded fails the whole account, so no file is built with
        // a record left out.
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
    // A file holding only the header leaves records empty. Each pass moves on by one record size
    // from the header's end.
    for (int at = kClientHeaderBytes; bytes.size() - at > 1; at += kRecordBytes)
        file.records.push_back(DecodeChargeRecord(bytes, at));
    return file;
}

JournalEntry KeptEntry(JournalEntry::Kind kind, const QByteArray& relative, const QByteArray& bytes,
                       qint64 length)
{
    JournalEntry entry;
    entry.kind = kind;
    entry.relative = relative;
    entry.bytes = bytes;
    entry.length = length;
    return entry;
}
