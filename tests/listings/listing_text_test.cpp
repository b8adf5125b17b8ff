// The listing text built from real data files: the worked examples byte for
// byte, the 72-character lines, the folder and account cases the program never
// writes itself, and the totals taken from memory rather than summed.

#include "listings_fixture.h"

#include "core/disk/data_file.h"
#include "core/reading/listing.h"
#include "core/values/global.h"
#include "support/test_registry.h"
#include "support/ui_helpers.h"

#include <QDir>
#include <QtTest>

namespace {

// Expected lines are written as text plus Blanks(n) so their widths add up in plain sight: a name
// padded to 50, then the amount right-aligned in 22. For example, "Office" 6 + 44 = 50 and 17 +
// "45.00" 5 = 22, 72 in all.
QString Blanks(int count)
{
    return QString(count, QLatin1Char(' '));
}

// The whole text of a listing, as the listing window receives it piece by piece.
QString ListingText(const ListingSource& source)
{
    QString text;
    // BuildListing hands over the text in pieces through the callback. Joining them in order gives
    // what the window would show, line breaks included.
    BuildListing(source, [&text](const QString& piece) { text += piece; });
    return text;
}

ListingSource FolderSource(int kind, const QString& folder, std::optional<Money> total)
{
    // kind is the int the data rows use (0 client charges, 1 charge rates, 2 client totals), cast
    // to ListingKind. The file list is taken here, so a file removed afterwards still stands in
    // it. total is nullopt where the listing has no total line.
    ListingSource source;
    source.kind = static_cast<ListingKind>(kind);
    source.folder = folder;
    source.fileList = FileListOf(folder);
    source.total = total;
    return source;
}

// The account file path is folder + name + ".dat", so folder must end with a separator, as
// ClientsPath() does here. total is the bill put on the total line; nothing checks it against the
// charges in the file.
ListingSource ClientSource(const QString& folder, const QString& name, Money bill)
{
    ListingSource source;
    source.kind = ListingKind::ClientCharges;
    source.clientName = name;
    source.accountFile = folder + name + QStringLiteral(".dat");
    source.total = bill;
    return source;
}

} // namespace

class ListingTextTest : public QObject {
    Q_OBJECT
private slots:
    // Each item line ends in CR LF, and the total line comes last with none. Client charges start
    // with the client's name and a blank line, charge rates have no total line, and the totals
    // (57.50, 1292.00) right-align under the items' amount column.
    void workedExamples_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("client charges")
            << 0
            << QStringLiteral("Smith Hardware\r\n\r\n") + "Office" + Blanks(44) + Blanks(17) + "45.00\r\n"
                   + "J Brown" + Blanks(43) + Blanks(17) + "12.50\r\n" + Blanks(60) + "Total  57.50";
        QTest::newRow("charge rates")
            << 1
            << QStringLiteral("Office") + Blanks(44) + Blanks(17) + "60.00\r\n" + "J Brown" + Blanks(43)
                   + Blanks(17) + "35.50\r\n";
        QTest::newRow("client totals")
            << 2
            << QStringLiteral("Smith Hardware") + Blanks(36) + Blanks(17) + "57.50\r\n" + "Acme Ltd"
                   + Blanks(42) + Blanks(15) + "1234.50\r\n" + Blanks(58) + "Total  1292.00";
    }
    void workedExamples()
    {
        QFETCH(int, kind);
        QFETCH(QString, expected);
        TempDataHome home;
        WriteWorkedExampleFiles(home);
        // The listing is fed from the shared globals, as the window does. 5750 is 57.50, the bill
        // in Smith Hardware's file, and 129200 is 57.50 + 1234.50.
        Global::CurrentClient = QStringLiteral("Smith Hardware");
        Global::CurrentClientBill = Cents(5750);
        Global::TotalOutstanding = Cents(129200);
        // The examples' own folder order, which is not the sorted one.
        if (kind == 1)
            Global::FileList = QStringList{QString(), "Office.dat", "J Brown.dat"};
        else if (kind == 2)
            Global::FileList = QStringList{QString(), "Smith Hardware.dat", "Acme Ltd.dat"};
        const QString text = ListingText(ListingSourceOf(
            static_cast<ListingKind>(kind), Global::Folders(), Global::CurrentClient,
            Global::CurrentClientBill, Global::TotalOutstanding, Global::FileList));
        // This is emptied before comparing because a failed QCOMPARE returns from the function,
        // and the FileList set above would otherwise carry into later tests.
        Global::EmptyFileList();
        QCOMPARE(text, expected);
    }

    void linesAreSeventyTwoWithThePointInColumnSeventy_data()
    {
        // The rows cover zero, small negatives, large amounts and both qint64 extremes: no
        // formatted amount may widen a line or shift its point.
        QTest::addColumn<qint64>("units");
        QTest::newRow("zero") << qint64(0);
        QTest::newRow("one cent") << qint64(100);
        QTest::newRow("negative") << qint64(-1250);
        QTest::newRow("negative under one cent") << qint64(-1);
        QTest::newRow("millions") << qint64(12345678900000);
        QTest::newRow("largest") << std::numeric_limits<qint64>::max();
        QTest::newRow("smallest") << std::numeric_limits<qint64>::min();
    }
    void linesAreSeventyTwoWithThePointInColumnSeventy()
    {
        QFETCH(qint64, units);
        const Money amount = Money::FromUnits(units);
        const QString money = FormatMoney(amount);
        const QStringList lines{ListingItemLine(QStringLiteral("Office"), amount),
                                ListingItemLine(QString(50, QLatin1Char('W')), amount),
                                ListingTotalLine(amount)};
        for (const QString& line : lines) {
            // Every line, item or total, is 72 wide with the decimal point at index 69, leaving
            // two digits after it. Searching from 50 skips any dot in the name field.
            QCOMPARE(line.size(), 72);
            QCOMPARE(line.indexOf(QLatin1Char('.'), 50), 69);
            QVERIFY(line.endsWith(money));
        }
        // The total line puts its label two blanks before the amount and starts with a blank,
        // however wide the amount is.
        QVERIFY(lines[2].endsWith(QStringLiteral("Total  ") + money));
        QVERIFY(lines[2].startsWith(QLatin1Char(' ')));
    }

    // Names no entry of the program can have still give one 72-character line.
    void oddNamesStayOneLine_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("field");
        // Each expected field is 50 wide. Longer names are cut to 50, and each line break, tab,
        // NUL or paragraph separator becomes one blank, so "A\r\nB" gives "A  B", with one blank
        // each for CR and LF.
        QTest::newRow("longer than 50") << QString(60, QLatin1Char('L')) << QString(50, QLatin1Char('L'));
        QTest::newRow("line break") << QStringLiteral("A\r\nB") << QStringLiteral("A  B") + Blanks(46);
        QTest::newRow("tab and NUL") << QStringLiteral("A\tB") + QChar(0) << QStringLiteral("A B ") + Blanks(46);
        QTest::newRow("paragraph separator") << QStringLiteral("A") + QChar(0x2029) + "B"
                                             << QStringLiteral("A B") + Blanks(47);
        // 49 x's plus one emoji is 51 UTF-16 units. Cutting at 50 would leave half a surrogate
        // pair, and that half becomes a blank instead.
        QTest::newRow("surrogate pair cut") << QString(49, QLatin1Char('x')) + QString::fromUtf8("\xF0\x9F\x98\x80")
                                            << QString(49, QLatin1Char('x')) + " ";
    }
    void oddNamesStayOneLine()
    {
        QFETCH(QString, name);
        QFETCH(QString, field);
        const QString line = ListingItemLine(name, Cents(500));
        // 18 blanks and "5.00" fill the 22-character amount column for Cents(500).
        QCOMPARE(line, field + Blanks(18) + "5.00");
    }

    void clientWithoutRecordsAndMissingAccountFile_data()
    {
        QTest::addColumn<bool>("fileExists");
        // The eight-byte file holds only the bill, MoneyBytes(0), and no charge records.
        QTest::newRow("eight-byte file") << true;
        QTest::newRow("missing file, not created") << false;
    }
    void clientWithoutRecordsAndMissingAccountFile()
    {
        QFETCH(bool, fileExists);
        TempDataHome home;
        const QString path = home.ClientsPath() + "Acme.dat";
        if (fileExists)
            WriteFileBytes(path, MoneyBytes(0));
        // Both cases give the name, a blank line and the total line with no items, so a missing
        // account file reads as empty, not as an error. The 61 blanks plus "Total  0.00" make 72.
        const QString text = ListingText(ClientSource(home.ClientsPath(), "Acme", Cents(0)));
        QCOMPARE(text, QStringLiteral("Acme\r\n\r\n") + Blanks(61) + "Total  0.00");
        // Reading never makes a file.
        QCOMPARE(QFileInfo::exists(path), fileExists);
    }

    void aFileGoneSinceTheListingIsNamedNotMade()
    {
        TempDataHome home;
        WriteFileBytes(home.StaffPath() + "Office.dat", MoneyBytes(6000));
        WriteFileBytes(home.StaffPath() + "Design.dat", MoneyBytes(4000));
        // The file list is captured while both files exist. Removing Office.dat afterwards leaves
        // a name in it that can no longer be opened.
        const ListingSource source = FolderSource(1, home.StaffPath(), std::nullopt);
        QVERIFY(QFile::remove(home.StaffPath() + "Office.dat"));
        // Reading that name throws DataFileError carrying the path and ENOENT, instead of listing
        // a zero line.
        try {
            ListingText(source);
            QFAIL("a file gone since the folder was listed was read");
        } catch (const DataFileError& error) {
            QCOMPARE(error.path(), home.StaffPath() + "Office.dat");
            QCOMPARE(error.errorNumber(), ENOENT);
        }
        // The failed read must not create the file it looked for.
        QVERIFY(!QFileInfo::exists(home.StaffPath() + "Office.dat"));
    }

    void totalsComeFromMemoryNotFromTheItems()
    {
        TempDataHome home;
        // The header says 1.00 but the one charge is 45.00, so a total taken from the items would
        // differ from the one given.
        WriteFileBytes(home.ClientsPath() + "Acme.dat", AccountBytes(100, {{"Office", 4500}}));
        const QString client = ListingText(ClientSource(home.ClientsPath(), "Acme", Cents(999)));
        // The client listing's total is the bill passed in, 9.99, whatever the charges sum to.
        QVERIFY(client.endsWith(ListingTotalLine(Cents(999))));
        const QString totals = ListingText(FolderSource(2, home.ClientsPath(), Cents(777)));
        // In client totals, each client's line shows its file's header amount (1.00), and the
        // total line shows the given 7.77.
        QCOMPARE(totals, ListingItemLine("Acme", Cents(100)) + "\r\n" + ListingTotalLine(Cents(777)));
    }

    void emptyFolders_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        // An empty staff folder gives no text at all. Client totals still end with their total
        // line, here 0.00.
        QTest::newRow("staff: nothing") << 1 << QString();
        QTest::newRow("clients: the total line alone") << 2 << Blanks(61) + "Total  0.00";
    }
    void emptyFolders()
    {
        QFETCH(int, kind);
        QFETCH(QString, expected);
        TempDataHome home;
        const QString folder = kind == 1 ? home.StaffPath() : home.ClientsPath();
        std::optional<Money> total;
        if (kind == 2)
            total = Cents(0);
        QCOMPARE(ListingText(FolderSource(kind, folder, total)), expected);
    }

    // Every regular, visible file counts, whatever its extension, in folder
    // order; hidden files, subfolders and names too short to cut are left out.
    void whatAFolderListingHolds()
    {
        TempDataHome home;
        const QString folder = home.StaffPath();
        WriteFileBytes(folder + "office.dat", MoneyBytes(6000));
        WriteFileBytes(folder + "Office.bak", MoneyBytes(5000));
        // A name starting with a dot is hidden and left out.
        WriteFileBytes(folder + ".replacing.tmp", MoneyBytes(1));
        WriteFileBytes(folder + "A.dat", MoneyBytes(2));
        // "Abcd" is exactly four characters, and cutting the last four leaves nothing, so it is
        // left out. "Office.bak", by contrast, lists as "Office" despite its extension.
        WriteFileBytes(folder + "Abcd", MoneyBytes(3));
        // Three bytes cannot hold an amount, so "Short" lists as "S" with a zero Money{} rather
        // than failing.
        WriteFileBytes(folder + "Short", QByteArray("\x01\x02\x03", 3));
        // A subfolder is skipped even with a .dat name.
        QVERIFY(QDir(folder).mkdir("Sub.dat"));
        const QString text = ListingText(FolderSource(1, folder, std::nullopt));
        // The expected order, A, Office, office, S, follows character codes, with capitals before
        // small letters.
        QCOMPARE(text, ListingItemLine("A", Cents(2)) + "\r\n"
                           + ListingItemLine("Office", Cents(5000)) + "\r\n"
                           + ListingItemLine("office", Cents(6000)) + "\r\n"
                           + ListingItemLine("S", Money{}) + "\r\n");
    }

    // The readers stream each item with the name and amount that a print uses.
    void readersHandOnEachItem()
    {
        TempDataHome home;
        WriteFileBytes(home.ClientsPath() + "Acme.dat",
                       AccountBytes(5750, {{"Office", 4500}, {"J Brown", 1250}}));
        QList<ListingItem> items;
        const auto collect = [&items](const ListingItem& item) { items.append(item); };
        // ReadClientCharges returns how many records it passed to the callback. Each charge name
        // arrives padded with blanks to 50 characters.
        QCOMPARE(ReadClientCharges(home.ClientsPath() + "Acme.dat", collect), 2);
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0].name, QStringLiteral("Office") + Blanks(44));
        QCOMPARE(items[1].amount, Cents(1250));

        items.clear();
        const QString longName = QString(55, QLatin1Char('N'));
        WriteFileBytes(home.StaffPath() + longName + ".dat", MoneyBytes(3550));
        // Folder items keep the whole name before ".dat", 55 characters here. The cut to 50
        // happens only when ListingItemLine builds the line.
        QCOMPARE(ReadFolderAmounts(home.StaffPath(), FileListOf(home.StaffPath()), collect), 1);
        QCOMPARE(items[0].name, longName);
        QCOMPARE(items[0].amount, Cents(3550));
        // The readers leave slot 1 closed once they return.
        QVERIFY(!Slot(1).IsOpen());
    }

    // Only whole records are listed; the count reaches the records at the end of
    // large files too (reads span many records at a time).
    void wholeRecordsOnly_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("extraBytes");
        // Bytes past the last whole record are ignored. Since 65 stray bytes still add no record,
        // a record is longer than 65 bytes.
        QTest::newRow("one record and one byte") << 1 << 1;
        QTest::newRow("one record and 65 bytes") << 1 << 65;
        // With three bytes chopped, the file is shorter than its header, and the count is zero
        // without an error.
        QTest::newRow("header cut short") << 0 << -3;
        QTest::newRow("2500 records and a half") << 2500 << 33;
    }
    void wholeRecordsOnly()
    {
        QFETCH(int, records);
        QFETCH(int, extraBytes);
        TempDataHome home;
        QList<std::pair<QString, qint64>> charges;
        for (int i = 0; i < records; ++i)
            charges.append({QStringLiteral("R%1").arg(i), i + 1});
        QByteArray bytes = AccountBytes(0, charges);
        if (extraBytes >= 0)
            bytes += QByteArray(extraBytes, 'x');
        else
            bytes.chop(-extraBytes);
        const QString path = home.ClientsPath() + "Acme.dat";
        WriteFileBytes(path, bytes);
        QList<ListingItem> items;
        QCOMPARE(ReadClientCharges(path, [&items](const ListingItem& item) { items.append(item); }),
                 records);
        if (records > 0) {
            // trimmed() drops the field's padding before the name is compared.
            QCOMPARE(items.last().name.trimmed(), QStringLiteral("R%1").arg(records - 1));
            QCOMPARE(items.last().amount, Cents(records));
        }
        // Reading leaves the file byte for byte as written, partial tail included.
        QCOMPARE(FileBytes(path), bytes);
    }

    void unopenableFileThrowsAndLeavesNoSlotOpen()
    {
        TempDataHome home;
        // "Gone/Office.dat" lies inside a subfolder that does not exist, so opening it fails.
        QStringList fileList{QString(), QStringLiteral("Gone/Office.dat")};
        QVERIFY_THROWS_EXCEPTION(DataFileError,
                                 ReadFolderAmounts(home.StaffPath(), fileList, [](const ListingItem&) {}));
        // A folder where the account file should be: there, but not readable.
        QVERIFY(QDir().mkpath(home.ClientsPath() + "Acme.dat"));
        // Unlike a missing account file, which lists as empty, a folder at that path throws.
        QVERIFY_THROWS_EXCEPTION(DataFileError,
                                 ReadClientCharges(home.ClientsPath() + "Acme.dat",
                                                   [](const ListingItem&) {}));
        // Both throws still leave slot 1 closed.
        QVERIFY(!Slot(1).IsOpen());
    }
};

FENDREL_TEST(ListingTextTest)

#include "listing_text_test.moc"
