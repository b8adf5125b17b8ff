// The data set as a reader sees it: which names a folder lists, what its
// files read, and while a journal stands its files as they were before the
// action; a journal whose commit stands, or that the program would set
// aside, leaves the files as they are.

#include "planted_data_set.h"

#include "core/disk/data_slot.h"
#include "core/reading/committed_view.h"
#include "core/values/history_line.h"
#include "core/values/layouts.h"
#include "support/file_layouts.h"
#include "support/test_registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <unistd.h>

namespace {

using Kind = JournalEntry::Kind;

// The journal's state as a word.
QString StateOf(const CommittedView& view)
{
    switch (view.Journal()) {
    case JournalState::None: return QStringLiteral("none");
    case JournalState::Pending: return QStringLiteral("pending");
    case JournalState::Damaged: return QStringLiteral("damaged");
    }
    return QString();
}

QString KindOf(DataEntry::Kind kind)
{
    switch (kind) {
    case DataEntry::Kind::Missing: return QStringLiteral("missing");
    case DataEntry::Kind::Link: return QStringLiteral("link");
    case DataEntry::Kind::Folder: return QStringLiteral("folder");
    case DataEntry::Kind::Other: return QStringLiteral("other");
    case DataEntry::Kind::File: return QStringLiteral("file");
    }
    return QString();
}

// What a reader makes of one entry: "file <length> <amount it starts with>",
// or what stands there instead.
QString Seen(const DataEntry& entry)
{
    if (entry.kind != DataEntry::Kind::File)
        return KindOf(entry.kind);
    return QStringLiteral("file %1 %2").arg(entry.length).arg(FormatMoney(FirstMoneyOf(entry.bytes)));
}

QStringList Names(const std::vector<DataEntry>& names)
{
    QStringList seen;
    for (const DataEntry& name : names)
        seen.append(QFile::decodeName(name.name) + ' ' + KindOf(name.kind));
    return seen;
}

// The view of the data set the current row plants ("changes", "journal").
CommittedView ViewOfRow(const QTemporaryDir& dir)
{
    QFETCH(FolderSnapshot, changes);
    QFETCH(QByteArray, journal);
    return CommittedView(PlantDataSet(dir, changes, journal));
}

// Beta charged anew by a recalculation: its old account (5.00) kept under a
// second name in recalculation's folder, the new one (0.00) in its place.
const QByteArray kKeptBeta = "Clients/.recalc/Beta.dat";

// A journal whose change committed: Tot.dat kept at 5.00, and the history's
// month kept before the line the commit appends, which stands whole.
QByteArray CommittedJournal()
{
    const QByteArray month = kHistoryHeader + kPlantedLine;
    const qint64 before = kHistoryHeader.size();
    return EncodeJournal({KeptEntry(Kind::Whole, "Tot.dat", MoneyBytes(500)),
                          KeptEntry(Kind::Head, ".history/2026-12.csv", month.left(8), before),
                          KeptEntry(Kind::Record, ".history/2026-12.csv", kPlantedLine, before)});
}

} // namespace

class CommittedViewTest : public QObject {
    Q_OBJECT
private slots:
    // The files a folder lists (by DataFiles) and the names it holds beside
    // them, each with what stands there.
    void listsTheFolder_data()
    {
        QTest::addColumn<FolderSnapshot>("changes");
        QTest::addColumn<QByteArray>("journal");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("notListed"); // by Names, with what they are
        const QStringList all{"Acme.dat", "Beta.dat", "Gamma.dat"};
        const QByteArray account = MoneyBytes(0);
        // clang-format off
        QTest::newRow("sound")
            << FolderSnapshot{} << QByteArray() << "none" << all << QStringList();
        QTest::newRow("hidden and temporary names")
            << FolderSnapshot{{"Clients/.hidden.dat", account}, {"Clients/.creating.tmp", account},
                              {"Clients/.replacing.tmp", account}, {"Clients/.archive/Old.dat", account}}
            << QByteArray() << "none" << all
            << QStringList{".archive folder", ".creating.tmp file", ".hidden.dat file", ".replacing.tmp file"};
        QTest::newRow("a folder, links and a pipe under data files' names")
            << FolderSnapshot{{"Clients/Sub.dat", "<folder>"}, {"Clients/Link.dat", "<link> Acme.dat"},
                              {"Clients/Dangling.dat", "<link> Nowhere.dat"}, {"Clients/Pipe.dat", "<other>"}}
            << QByteArray() << "none" << all
            << QStringList{"Dangling.dat link", "Link.dat link", "Pipe.dat other", "Sub.dat folder"};
        QTest::newRow("folder order: letter case aside")
            << FolderSnapshot{{"Clients/apple.dat", account}, {"Clients/beta.dat", account}}
            << QByteArray() << "none"
            << QStringList{"Acme.dat", "apple.dat", "Beta.dat", "beta.dat", "Gamma.dat"} << QStringList();
        QTest::newRow("pending: a client the action added is not there yet")
            << FolderSnapshot{} << EncodeJournal({KeptEntry(Kind::Absent, "Clients/Beta.dat", {})})
            << "pending" << QStringList{"Acme.dat", "Gamma.dat"} << QStringList();
        QTest::newRow("pending: a client the action deleted is there again")
            << FolderSnapshot{{"Clients/Beta.dat", kLeftOut}}
            << EncodeJournal({KeptEntry(Kind::Whole, "Clients/Beta.dat", MoneyBytes(0))})
            << "pending" << all << QStringList();
        QTest::newRow("damaged: the folder as it is")
            << FolderSnapshot{{"Clients/Beta.dat", kLeftOut}} << QByteArray("not a journal")
            << "damaged" << QStringList{"Acme.dat", "Gamma.dat"} << QStringList();
        QTest::newRow("a journal keeping what no action keeps: the folder as it is")
            << FolderSnapshot{} << EncodeJournal({KeptEntry(Kind::Absent, "Clients/Beta.dat", {}),
                                                  KeptEntry(Kind::Whole, "notes.txt", "x")})
            << "damaged" << all << QStringList();
        // clang-format on
    }
    void listsTheFolder()
    {
        QFETCH(QString, state);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, notListed);
        QTemporaryDir dir;
        const CommittedView view = ViewOfRow(dir);
        QCOMPARE(StateOf(view), state);
        QCOMPARE(view.DataFiles(QStringLiteral("Clients/")), listed);
        QStringList names = Names(view.Names(QStringLiteral("Clients/")));
        for (const QString& file : listed)
            names.removeIf([&](const QString& name) { return name.startsWith(file + ' '); });
        QCOMPARE(names, notListed);
    }

    // What Tot.dat, Acme, Beta and the rate of Design read, whole; read by
    // their first bytes alone, and by a folder's heads, they start alike.
    void readsTheFiles_data()
    {
        QTest::addColumn<FolderSnapshot>("changes");
        QTest::addColumn<QByteArray>("journal");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("seen");
        const QStringList sound{"file 8 107.50", "file 140 95.00", "file 8 0.00", "file 8 75.00"};
        // clang-format off
        QTest::newRow("sound")
            << FolderSnapshot{} << QByteArray() << "none" << sound;
        QTest::newRow("short and long files")
            << FolderSnapshot{{"Tot.dat", MoneyBytes(10750).left(3)}, {"Staff/Design.dat", MoneyBytes(7500) + "abcd"}}
            << QByteArray() << "none"
            << QStringList{"file 3 0.00", "file 140 95.00", "file 8 0.00", "file 12 75.00"};
        QTest::newRow("what is not a file is not read")
            << FolderSnapshot{{"Tot.dat", "<link> Clients/Acme.dat"}, {"Clients/Acme.dat", kLeftOut},
                              {"Clients/Beta.dat", "<folder>"}, {"Staff/Design.dat", "<other>"}}
            << QByteArray() << "none" << QStringList{"link", "missing", "folder", "other"};
        QTest::newRow("pending: a file kept whole")
            << FolderSnapshot{} << EncodeJournal({KeptEntry(Kind::Whole, "Tot.dat", MoneyBytes(500))})
            << "pending" << QStringList{"file 8 5.00", "file 140 95.00", "file 8 0.00", "file 8 75.00"};
        QTest::newRow("pending: an account appended to, as long as it was")
            << FolderSnapshot{} << EncodeJournal({KeptEntry(Kind::Head, "Clients/Acme.dat", MoneyBytes(7500), 74)})
            << "pending" << QStringList{"file 8 107.50", "file 74 75.00", "file 8 0.00", "file 8 75.00"};
        QTest::newRow("pending: a file the action made is missing")
            << FolderSnapshot{} << EncodeJournal({KeptEntry(Kind::Absent, "Staff/Design.dat", {})})
            << "pending" << QStringList{"file 8 107.50", "file 140 95.00", "file 8 0.00", "missing"};
        QTest::newRow("pending: an account replaced is read under its second name")
            << FolderSnapshot{{kKeptBeta, MoneyBytes(500)}}
            << EncodeJournal({KeptEntry(Kind::Linked, "Clients/Beta.dat", kKeptBeta)})
            << "pending" << QStringList{"file 8 107.50", "file 140 95.00", "file 8 5.00", "file 8 75.00"};
        QTest::newRow("pending, its commit standing: the files as they are")
            << FolderSnapshot{} << CommittedJournal() << "pending" << sound;
        QTest::newRow("damaged: the files as they are")
            << FolderSnapshot{} << QByteArray("not a journal") << "damaged" << sound;
        // What a stop while the journal was written leaves: its action never began.
        QTest::newRow("cut: the files as they are")
            << FolderSnapshot{} << EncodeJournal({KeptEntry(Kind::Whole, "Tot.dat", MoneyBytes(500))}).chopped(1)
            << "none" << sound;
        QTest::newRow("an account appended to by more than one record: the files as they are")
            << FolderSnapshot{} << EncodeJournal({KeptEntry(Kind::Head, "Clients/Acme.dat", MoneyBytes(0), 8)})
            << "damaged" << sound;
        // clang-format on
    }
    void readsTheFiles()
    {
        QFETCH(QString, state);
        QFETCH(QStringList, seen);
        QTemporaryDir dir;
        const CommittedView view = ViewOfRow(dir);
        QCOMPARE(StateOf(view), state);
        const QStringList files{"Tot.dat", "Clients/Acme.dat", "Clients/Beta.dat", "Staff/Design.dat"};
        QStringList whole;
        for (const QString& file : files) {
            const DataEntry all = view.Look(file, kWholeFile);
            whole.append(Seen(all));
            const DataEntry head = view.Look(file, kMoneyBytes);
            QCOMPARE(Seen(head), Seen(all));
            QCOMPARE(head.bytes, all.bytes.left(kMoneyBytes));
            const QString folder = file.left(file.lastIndexOf('/') + 1);
            std::vector<DataEntry> heads;
            ListedNames one;
            one.Add(QFile::encodeName(file.mid(folder.size())));
            view.ForEachHead(folder, one,
                             [&](qsizetype, const DataEntry& entry) { heads.push_back(entry); });
            QCOMPARE(heads.size(), size_t(1));
            QCOMPARE(heads.front().kind, all.kind);
            QCOMPARE(heads.front().bytes, head.bytes);
        }
        QCOMPARE(whole, seen);
    }

    // A folder that is missing, or that something else stands in the place
    // of (a link below the data set's own folders is never followed), cannot
    // be listed (the error names it), and holds no file.
    void folderThatCannotBeListed_data()
    {
        QTest::addColumn<FolderSnapshot>("changes");
        QTest::addColumn<QString>("folder");
        const FolderSnapshot noStaff{{"Staff/Design.dat", kLeftOut}, {"Staff/Admin.dat", kLeftOut}};
        FolderSnapshot staffFile = noStaff;
        staffFile.insert("Staff", "x");
        QTest::newRow("missing") << noStaff << "Staff/";
        QTest::newRow("a file") << staffFile << "Staff/";
        QTest::newRow("a link to a folder")
            << FolderSnapshot{{".history/2026-12.csv", kLeftOut}, {".history", "<link> Clients"}}
            << ".history/";
    }
    void folderThatCannotBeListed()
    {
        QFETCH(FolderSnapshot, changes);
        QFETCH(QString, folder);
        QTemporaryDir dir;
        const QString data = PlantDataSet(dir, changes);
        const CommittedView view(data);
        try {
            view.Names(folder);
            QFAIL("listed");
        } catch (const DataFileError& error) {
            QCOMPARE(error.action(), DataFileError::Action::Read);
            QCOMPARE(error.path(), data + folder);
        }
        QCOMPARE(Seen(view.Look(folder + QStringLiteral("Acme.dat"), kWholeFile)), QStringLiteral("missing"));
    }

    // A file larger than any data file is refused whole, before it is read,
    // and read by its first bytes.
    void fileTooLargeToReadWhole()
    {
        QTemporaryDir dir;
        const QString data = PlantDataSet(dir, {});
        QVERIFY(::truncate(QFile::encodeName(data + "Clients/Acme.dat").constData(),
                           kLargestDataFile + 1) == 0);
        const CommittedView view(data);
        QCOMPARE(Seen(view.Look(QStringLiteral("Clients/Acme.dat"), kMoneyBytes)),
                 QStringLiteral("file %1 95.00").arg(kLargestDataFile + 1));
        try {
            view.Look(QStringLiteral("Clients/Acme.dat"), kWholeFile);
            QFAIL("read whole");
        } catch (const DataFileError& error) {
            QCOMPARE(error.errorNumber(), EFBIG);
            QCOMPARE(error.path(), data + QStringLiteral("Clients/Acme.dat"));
        }
    }
};

FENDREL_TEST(CommittedViewTest)
#include "committed_view_test.moc"
