#include "listings_fixture.h"

#include "core/layouts.h"

Money Cents(qint64 cents)
{
    return Money::FromUnits(cents * 100);
}

QByteArray MoneyBytes(qint64 cents)
{
    return EncodeMoney(Cents(cents));
}

QByteArray AccountBytes(qint64 headerCents, const QList<std::pair<QString, qint64>>& charges)
{
    QByteArray bytes = MoneyBytes(headerCents);
    for (const auto& [name, cents] : charges)
        bytes += *EncodeChargeRecord({name, Money::FromWhole(1), Cents(cents)});
    return bytes;
}

void WriteWorkedExampleFiles(const TempDataHome& home)
{
    WriteFileBytes(home.ClientsPath() + "Smith Hardware.dat",
                   AccountBytes(5750, {{"Office", 4500}, {"J Brown", 1250}}));
    WriteFileBytes(home.ClientsPath() + "Acme Ltd.dat", MoneyBytes(123450));
    WriteFileBytes(home.StaffPath() + "Office.dat", MoneyBytes(6000));
    WriteFileBytes(home.StaffPath() + "J Brown.dat", MoneyBytes(3550));
}
