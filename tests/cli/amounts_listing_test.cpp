// The clients listing written from the folder as it is read gives, in each
// format, the bytes of the whole-table formatter for the same rows: names
// that CSV quotes, JSON escapes or a text line cannot show, one wider than
// the total's label, a negative and an empty header; files the listings
// leave out (too short a name, hidden, undecodable, not a file).

#include "cli/amounts_listing.h"

#include "support/file_layouts.h"
#include "support/test_files.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

Q_DECLARE_METATYPE(OutputFormat)

class AmountsListingTest : public QObject {
    Q_OBJECT
private slots:
    void sameBytesAsTheTable_data()
    {
        QTest::addColumn<OutputFormat>("format");
        QTest::newRow("text") << OutputFormat::Text;
        QTest::newRow("csv") << OutputFormat::Csv;
        QTest::newRow("json") << OutputFormat::Json;
    }
    void sameBytesAsTheTable()
    {
        QFETCH(OutputFormat, format);
        QTemporaryDir dir;
        const QString data = dir.path() + QLatin1Char('/');
        const QString clients = data + QStringLiteral("Clients/");
        QVERIFY(QDir().mkpath(clients + QStringLiteral("Folder.dat")));
        const QString wide = QString::fromUtf8("Zoë Ørsted Überlange Firma GmbH");
        const std::vector<std::pair<QString, QByteArray>> files{
            {QStringLiteral("Acme.dat"), MoneyBytes(9500)},
            {QStringLiteral("Smith, John.dat"), MoneyBytes(-300)},
            {QStringLiteral("Say \"hi\".dat"), MoneyBytes(1250)},
            {QStringLiteral("Line\nbreak.dat"), MoneyBytes(0)},
            {QStringLiteral("Tab\there\\.dat"), MoneyBytes(10000000)},
            {wide + QStringLiteral(".dat"), MoneyBytes(725)},
            {QString::fromUtf8("äöü.dat"), MoneyBytes(100)},
            {QStringLiteral("Empty.dat"), QByteArray()},
            {QStringLiteral("x.da"), MoneyBytes(1)},
            {QString::fromUtf8("ä.da"), MoneyBytes(1)},
            {QStringLiteral(".hidden.dat"), MoneyBytes(1)},
        };
        for (const auto& [name, bytes] : files)
            WriteFileBytes(clients + name, bytes);
        const int undecodable =
            ::open(QFile::encodeName(clients) + "\xff\xfe.dat", O_WRONLY | O_CREAT, 0644);
        QVERIFY(undecodable >= 0);
        ::close(undecodable);
        WriteFileBytes(data + QStringLiteral("Tot.dat"), MoneyBytes(10011175));

        Table table;
        table.rowsKey = QStringLiteral("clients");
        table.columns = {{QStringLiteral("client"), QStringLiteral("Client")},
                         {QStringLiteral("charges"), QStringLiteral("Charges to date"), true}};
        table.rows = {{QStringLiteral("Acme"), QStringLiteral("95.00")},
                      {QStringLiteral("Empty"), QStringLiteral("0.00")},
                      {QStringLiteral("Line\nbreak"), QStringLiteral("0.00")},
                      {QStringLiteral("Say \"hi\""), QStringLiteral("12.50")},
                      {QStringLiteral("Smith, John"), QStringLiteral("-3.00")},
                      {QStringLiteral("Tab\there\\"), QStringLiteral("100000.00")},
                      {wide, QStringLiteral("7.25")},
                      {QString::fromUtf8("äöü"), QStringLiteral("1.00")}};
        table.total = TableTotal{QStringLiteral("total_outstanding"),
                                 QStringLiteral("Total outstanding"), QStringLiteral("100111.75")};
        const AmountsHeadings headings{table.rowsKey, table.columns[0], table.columns[1],
                                       table.total->key, table.total->label};
        const QByteArray written =
            ListedAmountsOutput(CommittedView(data), QStringLiteral("Clients/"), headings, format);
        // A name that does not decode is one the temporary folder cannot remove.
        QCOMPARE(::unlink(QFile::encodeName(clients) + "\xff\xfe.dat"), 0);
        QCOMPARE(written, FormatTable(table, format));
    }
};

FENDREL_TEST(AmountsListingTest)
#include "amounts_listing_test.moc"
