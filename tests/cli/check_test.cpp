// `check` on a table of broken folders, each broken in one way: the problem
// is named on a line of its own with the file, the exit code is 1, and a
// sound folder gives 0. `check --repair` mends what needs no guessing, all
// under the journal, and leaves a cut record for a person.

#include "cli/cli_fixture.h"
#include "core/disk/open_data_set.h"
#include "core/journal/journal_format.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace {

using Break = std::function<void(const QString& folder)>;

// Rewrites the file with its present bytes followed by `bytes`, so a break built on it makes the
// file exactly that many bytes longer than the fixture left it: three for "cut", one for "x".
void Append(const QString& path, const QByteArray& bytes)
{
    WriteFileBytes(path, FileBytes(path) + bytes);
}

// Two clients and two rates whose names differ only in letter case; Tot.dat
// still agrees.
void AddNamesDifferingInCase(const QString& folder)
{
    // Both new clients hold only a zero header and the new rate repeats Admin's 60.00, so every
    // header still matches its records and Tot.dat's 107.50 still holds; the pairs of names are
    // the only thing check can report.
    WriteFileBytes(folder + "Clients/Acme Ltd.dat", MoneyBytes(0));
    WriteFileBytes(folder + "Clients/ACME LTD.dat", MoneyBytes(0));
    WriteFileBytes(folder + "Staff/ADMIN.dat", MoneyBytes(6000));
}

} // namespace

// Registers Break as a metatype so that QTest can keep a lambda in a data column and QFETCH can
// hand it back in rules().
Q_DECLARE_METATYPE(Break)

class CheckTest : public QObject {
    Q_OBJECT

private slots:
    // Each row starts from the same fixture, breaks it in one way, and names the single file and a
    // piece of the sentence check must print for it; repairable tells rules() whether `check
    // --repair` followed by a fresh check must end in exit code 0, or must leave every byte as it
    // was.
    void rules_data()
    {
        QTest::addColumn<Break>("breakIt");
        QTest::addColumn<QString>("file");   // within the data folder; "" for a sound folder
        QTest::addColumn<QString>("reason"); // a piece of the problem's sentence
        QTest::addColumn<bool>("repairable");

        // An empty file sends rules() to its sound branch; repairable is true there, so repair on
        // a sound folder must also exit 0.
        QTest::newRow("sound") << Break([](const QString&) {}) << "" << "" << true;
        // Three bytes after Acme's last whole record form a partial record; repair cannot know
        // what they were meant to hold, so the row expects them left alone.
        QTest::newRow("cut record") << Break([](const QString& f) { Append(f + "Clients/Acme.dat", "cut"); })
                                    << "Clients/Acme.dat" << "a record is cut" << false;
        // Three bytes are fewer than the 8-byte header every account begins with, so the message
        // can only give the length.
        QTest::newRow("account shorter than its header")
            << Break([](const QString& f) { WriteFileBytes(f + "Clients/Beta.dat", "abc"); })
            << "Clients/Beta.dat" << "It is 3 bytes long" << false;
        // Acme's header drops to 90.00 while its records still add to 75.00 + 20.00 = 95.00;
        // Tot.dat is set to 90.00 + 0.00 + 12.50 = 102.50, so the header is the one disagreement
        // and Acme's file the one named.
        QTest::newRow("wrong header") << Break([](const QString& f) {
            WriteFileBytes(f + "Clients/Acme.dat", MoneyBytes(9000) + FileBytes(f + "Clients/Acme.dat").mid(8));
            WriteFileBytes(f + "Tot.dat", MoneyBytes(10250)); // agrees with the headers
        }) << "Clients/Acme.dat" << "charges to date are 90.00, the sum of its records 95.00" << true;
        // 0.01 against the 107.50 the headers add to; repairable because the right total follows
        // from the headers alone.
        QTest::newRow("wrong Tot.dat") << Break([](const QString& f) { WriteFileBytes(f + "Tot.dat", MoneyBytes(1)); })
                                       << "Tot.dat" << "total outstanding is 0.01" << true;
        // Four bytes hold no amount, yet the file stays mendable because its value is recomputed
        // from the accounts rather than read.
        QTest::newRow("Tot.dat cut short") << Break([](const QString& f) { WriteFileBytes(f + "Tot.dat", "abcd"); })
                                           << "Tot.dat" << "It is 4 bytes long, not 8" << true;
        QTest::newRow("Tot.dat missing") << Break([](const QString& f) { QFile::remove(f + "Tot.dat"); })
                                         << "Tot.dat" << "It is missing" << true;
        // A rate file must be exactly 8 bytes: here 5, and in the next row 8 + 1 = 9; no other
        // file holds the rate, so neither row is repairable.
        QTest::newRow("short rate file") << Break([](const QString& f) { WriteFileBytes(f + "Staff/Admin.dat", "12345"); })
                                         << "Staff/Admin.dat" << "It is 5 bytes long, not 8" << false;
        QTest::newRow("long rate file") << Break([](const QString& f) { Append(f + "Staff/Admin.dat", "x"); })
                                        << "Staff/Admin.dat" << "It is 9 bytes long, not 8" << false;
        // QFile::link makes Staff/Copy.dat a symbolic link to Design.dat; the row expects the link
        // itself reported, not the rate it leads to.
        QTest::newRow("link in a data file's place") << Break([](const QString& f) {
            QFile::link(f + "Staff/Design.dat", f + "Staff/Copy.dat");
        }) << "Staff/Copy.dat" << "A link stands in a data file's place" << false;
        // mkpath leaves a directory under an account's file name.
        QTest::newRow("folder in a data file's place")
            << Break([](const QString& f) { QDir().mkpath(f + "Clients/Zeta.dat"); })
            << "Clients/Zeta.dat" << "not a regular file" << false;
        // The file holds a well-formed 8-byte amount, so its name is the only thing wrong with it.
        QTest::newRow("name without .dat") << Break([](const QString& f) { WriteFileBytes(f + "Staff/notes.txt", MoneyBytes(1)); })
                                           << "Staff/notes.txt" << "does not end in \".dat\"" << false;
        // The name rule Add applies to new names is applied to names already on disk.
        QTest::newRow("name Add refuses") << Break([](const QString& f) {
            WriteFileBytes(f + "Staff/A:B.dat", MoneyBytes(100));
        }) << "Staff/A:B.dat" << "cannot hold any of the characters" << false;
        QTest::newRow("name ending in a blank") << Break([](const QString& f) {
            WriteFileBytes(f + "Staff/Admin .dat", MoneyBytes(100));
        }) << "Staff/Admin .dat" << "cannot end in a blank" << false;
        QTest::newRow("name not in UTF-8") << Break([](const QString& f) {
            // The path is built as bytes because the byte after "Caf" is not valid UTF-8 and a
            // QString path could not spell it; the expected name in the row carries the
            // replacement character where that byte stands.
            const QByteArray name = QFile::encodeName(f + "Clients/") + "Caf\xe9.dat";
            // Eight bytes make a header-only account, so the undecodable name is the only fault in
            // the file.
            const int fd = ::open(name.constData(), O_CREAT | O_WRONLY, 0644);
            QVERIFY(fd >= 0 && ::write(fd, "12345678", 8) == 8);
            ::close(fd);
        }) << QStringLiteral("Clients/Caf\uFFFD.dat") << "not valid UTF-8" << false;
        // Each leftover of a stopped action is named by its path and is repairable: repair must
        // clear it for the second check in rules() to pass.
        QTest::newRow("leftover journal") << Break([](const QString& f) { WriteFileBytes(f + ".journal.tmp", "x"); })
                                          << ".journal.tmp" << "left by a stopped action" << true;
        QTest::newRow("leftover of Add") << Break([](const QString& f) { WriteFileBytes(f + "Clients/.creating.tmp", ""); })
                                         << "Clients/.creating.tmp" << "left by a stopped action" << true;
        // A leftover folder is reported with a trailing '/', which tells it apart from a file of
        // the same name.
        QTest::newRow("leftover of Recalculate") << Break([](const QString& f) { QDir().mkpath(f + "Clients/.recalc"); })
                                                 << "Clients/.recalc/" << "left by a stopped action" << true;
        // A folder and file nested inside the run's folder add no problems of their own: the whole
        // folder is still one line, as the single-problem count in rules() requires.
        QTest::newRow("folder inside Recalculate's folder") << Break([](const QString& f) {
            QDir().mkpath(f + "Clients/.recalc/inner");
            WriteFileBytes(f + "Clients/.recalc/inner/0.new", "x");
        }) << "Clients/.recalc/" << "left by a stopped action" << true;
        // Without the previous version's marker, its waiting file is nothing
        // a start removes: a hidden name that check does not read.
        QTest::newRow("link in Recalculate's folder's place") << Break([](const QString& f) {
            // A link to Staff where the run's folder belongs is reported under the same name and
            // reason as a real folder.
            QFile::link(f + "Staff", f + "Clients/.recalc");
        }) << "Clients/.recalc/" << "left by a stopped action" << true;
        // Empty file and reason send rules() to its sound branch: check must print nothing about
        // this file at all.
        QTest::newRow("waiting file of the previous version without its marker")
            << Break([](const QString& f) { WriteFileBytes(f + "Clients/.recalc-7.tmp", MoneyBytes(1)); })
            << "" << "" << true;
        QTest::newRow("pending journal") << Break([](const QString& f) {
            // Rate Admin changed under a journal that was never removed.
            OpenDataSet tree(f);
            WriteJournalFile(tree, {JournalEntry{JournalEntry::Kind::Whole, "Staff/Admin.dat",
                                              FileBytes(f + "Staff/Admin.dat"), 0}});
            WriteFileBytes(f + "Staff/Admin.dat", MoneyBytes(9900));
        }) << ".journal" << "stopped half way" << true;
        // A history line cut by hand, or with a field that does not read,
        // is named by its line (the header is line 1); the lines after it
        // still read, and nothing is mended.
        QTest::newRow("history line cut") << Break([](const QString& f) {
            Append(f + ".history/2026-12.csv", "2026-12-04T09:00:00+01:00,post,Ac");
        }) << ".history/2026-12.csv" << "Line 5 is not a whole history line" << false;
        QTest::newRow("history line cut inside a quote") << Break([](const QString& f) {
            const QByteArray history = FileBytes(f + ".history/2026-11.csv");
            const qsizetype cut = history.indexOf("ller, S");
            const qsizetype next = history.indexOf("2026-11-30");
            WriteFileBytes(f + ".history/2026-11.csv", history.left(cut) + "\r\n" + history.mid(next));
        }) << ".history/2026-11.csv" << "Line 3 is not a whole history line" << false;
        QTest::newRow("history field that does not read") << Break([](const QString& f) {
            QByteArray history = FileBytes(f + ".history/2026-12.csv");
            WriteFileBytes(f + ".history/2026-12.csv", history.replace(",60,75.00,", ",1h,75.00,"));
        }) << ".history/2026-12.csv" << "Line 2 is not a whole history line" << false;
        QTest::newRow("history amount beyond the range of an amount") << Break([](const QString& f) {
            Append(f + ".history/2026-12.csv", "2026-12-04T09:00:00+01:00,post,Acme,Design,60,"
                                               "999999999999999.99,95.00,107.50\r\n");
        }) << ".history/2026-12.csv" << "Line 5 is not a whole history line" << false;
        // Something else where the history's folder or a month's file
        // belongs: every posting is refused, so the folder is not sound; a
        // pipe there is never waited on.
        const auto put = [](const QString& relative, Stand stand) {
            // Each Break made by put hands the folder to PutInPlace, which moves the real entry
            // aside before putting the other kind of thing in its place.
            return Break([=](const QString& f) { PutInPlace(f, relative, stand); });
        };
        QTest::newRow("pipe in a month's file's place") << put(".history/2026-12.csv", Stand::Pipe)
            << ".history/2026-12.csv" << "It is not a regular file" << false;
        QTest::newRow("link in a month's file's place") << put(".history/2026-12.csv", Stand::Link)
            << ".history/2026-12.csv" << "A link stands in a history file's place" << false;
        QTest::newRow("folder in a month's file's place") << put(".history/2026-12.csv", Stand::Folder)
            << ".history/2026-12.csv" << "It is not a regular file" << false;
        // Stand::File moves the history folder aside and writes a one-byte file at its path.
        QTest::newRow("file in the history folder's place") << put(".history", Stand::File)
            << ".history" << "It is not a folder" << false;
        QTest::newRow("pipe in the history folder's place") << put(".history", Stand::Pipe)
            << ".history" << "It is not a folder" << false;
        QTest::newRow("link in the history folder's place") << put(".history", Stand::Link)
            << ".history" << "A link stands in the history folder's place" << false;
        // A journal set aside as damaged is reported but not mendable; repair leaves it, and the
        // numbered one in the next row, byte for byte.
        QTest::newRow("journal set aside") << Break([](const QString& f) { WriteFileBytes(f + ".journal.damaged", "x"); })
                                           << ".journal.damaged" << "set aside as damaged" << false;
        QTest::newRow("a later journal set aside")
            << Break([](const QString& f) { WriteFileBytes(f + ".journal.damaged-2", "x"); })
            << ".journal.damaged-2" << "set aside as damaged" << false;
    }

    // Runs check on the broken folder in text and JSON, proves neither run wrote anything, then
    // runs `check --repair` and a fresh check to see whether the problem was mended as the row
    // expects.
    void rules()
    {
        QFETCH(Break, breakIt);
        QFETCH(QString, file);
        QFETCH(QString, reason);
        QFETCH(bool, repairable);
        CliSession session;
        // The trailing '/' lets the row's relative file be appended directly to form the full path
        // check prints.
        const QString folder = session.work.path() + QStringLiteral("/data/");
        WriteCliFixture(folder);
        breakIt(folder);
        // Taken after the break, so the later comparisons prove that check itself changes nothing.
        const auto broken = SnapshotOf(folder);

        CliRun run = RunCli(session, {"--data", folder, "check"});
        // SkipEmptyParts drops the empty piece after the final line feed, so a report of one
        // problem splits into exactly two lines.
        const QStringList lines = QString::fromUtf8(run.output).split('\n', Qt::SkipEmptyParts);
        if (file.isEmpty()) {
            QCOMPARE(run.exitCode, 0);
            QCOMPARE(lines, QStringList{"The data folder is sound."});
            return;
        }
        QCOMPARE(run.exitCode, 1);
        // The one problem, by the file's full path, and the count.
        QCOMPARE(lines.size(), 2);
        // The full path comes first, then ": ", then the sentence that must contain the reason.
        QVERIFY2(lines.front().startsWith(folder + file + ": "), qPrintable(lines.front()));
        QVERIFY2(lines.front().contains(reason), qPrintable(lines.front()));
        QCOMPARE(lines.back(), QStringLiteral("1 problem(s) found."));
        // The same problem as JSON.
        run = RunCli(session, {"--data", folder, "check", "--format", "json"});
        QCOMPARE(run.exitCode, 1);
        // A document that does not parse yields an empty object and so an empty array, which fails
        // the size comparison below.
        const QJsonArray problems = QJsonDocument::fromJson(run.output).object().value("problems").toArray();
        QCOMPARE(problems.size(), 1);
        QCOMPARE(problems.at(0).toObject().value("file").toString(), folder + file);
        QVERIFY(problems.at(0).toObject().value("problem").toString().contains(reason));
        // Bytes are unchanged after both reading runs.
        QCOMPARE(SnapshotOf(folder), broken);

        // Repair mends it, or leaves it and says so.
        run = RunCli(session, {"--data", folder, "check", "--repair"});
        QCOMPARE(run.exitCode, repairable ? 0 : 1);
        // A fresh check must agree with repair's exit code, confirming what repair claims rather
        // than taking it on trust.
        QCOMPARE(RunCli(session, {"--data", folder, "check"}).exitCode, repairable ? 0 : 1);
        // For a problem left to a person, repair must neither report mending nor change a byte.
        if (!repairable) {
            QVERIFY2(!run.output.contains("Mended"), run.output.constData());
            QCOMPARE(SnapshotOf(folder), broken);
        }
    }

    // Names that differ only in letter case are a notice, not damage: the
    // folder stays sound, repair leaves them be, and each output tells the
    // notice's kind apart from a problem's.
    void namesDifferingInCase_data()
    {
        QTest::addColumn<bool>("damaged"); // a cut record besides
        QTest::addColumn<QStringList>("lines"); // each "<file>: <start of its sentence>", then the count
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<int>("exitCode");

        // Notices are printed against the folder, with its trailing '/', and each pair names the
        // upper-case spelling first.
        const QString clients = "Clients/: Notice: \"ACME LTD.dat\" and \"Acme Ltd.dat\" differ only in letter case";
        const QString staff = "Staff/: Notice: \"ADMIN.dat\" and \"Admin.dat\" differ only in letter case";
        QTest::newRow("notices alone") << false
            << QStringList{clients, staff, "The data folder is sound; 2 notice(s)."}
            << QStringList{"notice", "notice"} << 0;
        // Acme's 140 bytes from the fixture plus the 3 of "cut" make 143; the damage line precedes
        // the notices, and the last line counts problems and notices apart.
        QTest::newRow("notices and damage") << true
            << QStringList{"Clients/Acme.dat: It is 143 bytes long", clients, staff,
                           "1 problem(s) found; 2 notice(s)."}
            << QStringList{"damage", "notice", "notice"} << 1;
    }

    void namesDifferingInCase()
    {
        QFETCH(bool, damaged);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, kinds);
        QFETCH(int, exitCode);
        CliSession session;
        const QString folder = session.work.path() + QStringLiteral("/data/");
        WriteCliFixture(folder);
        AddNamesDifferingInCase(folder);
        if (damaged)
            Append(folder + "Clients/Acme.dat", "cut");
        // Taken after every change, so only what check and repair do is compared.
        const auto before = SnapshotOf(folder);

        CliRun run = RunCli(session, {"--data", folder, "check"});
        QCOMPARE(run.exitCode, exitCode);
        const QStringList printed = QString::fromUtf8(run.output).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(printed.size(), lines.size());
        // The loop stops one short because the last printed line is the count, which carries no
        // path and is compared whole below.
        for (int i = 0; i + 1 < lines.size(); ++i)
            QVERIFY2(printed.at(i).startsWith(folder + lines.at(i)), qPrintable(printed.at(i)));
        QCOMPARE(printed.back(), lines.back());

        run = RunCli(session, {"--data", folder, "check", "--format", "json"});
        QCOMPARE(run.exitCode, exitCode);
        // Collects each item's kind in order, so the damage must come first in JSON as it does in
        // text.
        QStringList seen;
        for (const QJsonValue& problem :
             QJsonDocument::fromJson(run.output).object().value("problems").toArray())
            seen.append(problem.toObject().value("kind").toString());
        QCOMPARE(seen, kinds);
        run = RunCli(session, {"--data", folder, "check", "--format", "csv"});
        QCOMPARE(run.exitCode, exitCode);
        // Only the CSV heading is checked here; its third column carries the kind.
        QVERIFY2(run.output.startsWith("file,problem,kind\r\n"), run.output.constData());

        // Notices are left as they are and the cut record cannot be mended, so repair keeps
        // check's exit code, reports nothing mended and changes no byte.
        run = RunCli(session, {"--data", folder, "check", "--repair"});
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(!run.output.contains("Mended"), run.output.constData());
        QCOMPARE(SnapshotOf(folder), before);
    }

    // Everything mendable at once: a pending posting put back, then a header
    // and Tot.dat from what the files hold; the cut record stays.
    void repairMendsAllItCan()
    {
        CliSession session;
        const QString folder = session.work.path() + QStringLiteral("/data/");
        WriteCliFixture(folder);
        // Beta's header says 5.00 with no records, whose sum is 0.00: mendable from the file
        // alone.
        WriteFileBytes(folder + "Clients/Beta.dat", MoneyBytes(500));
        // Gamma.dat ends up as a zero header followed by three bytes of a cut record, the one
        // thing repair must leave.
        Append(folder + "Clients/Gamma.dat", MoneyBytes(0) + "cut");
        // Tot.dat says 0.77 instead of 107.50.
        WriteFileBytes(folder + "Tot.dat", MoneyBytes(77));
        const QByteArray acme = FileBytes(folder + "Clients/Acme.dat");
        OpenDataSet tree(folder);
        // The Head entry keeps Acme's first 8 bytes and its length before the change, which is
        // what repair needs to put the header back and cut off anything added after it.
        WriteJournalFile(tree, {JournalEntry{JournalEntry::Kind::Head, "Clients/Acme.dat",
                                               acme.left(8), acme.size()}});
        // The change the journal covers: a header of 0.01 and one extra record past the old
        // length.
        WriteFileBytes(folder + "Clients/Acme.dat", MoneyBytes(1) + acme.mid(8) + ChargeRecordBytes("X", 1, 1));
        // Read after the write, so the later comparison proves repair left every byte of the cut
        // file.
        const QByteArray gamma = FileBytes(folder + "Clients/Gamma.dat");

        // Exit 1 because Gamma's cut record remains after everything else is mended.
        const CliRun run = RunCli(session, {"--data", folder, "check", "--repair"});
        QCOMPARE(run.exitCode, 1);
        // Rolling back the journal is reported under the journal's own path.
        QVERIFY2(run.output.contains("Mended " + (folder + ".journal").toUtf8()), run.output.constData());
        QCOMPARE(FileBytes(folder + "Clients/Acme.dat"), acme);
        QCOMPARE(FileBytes(folder + "Clients/Beta.dat"), MoneyBytes(0));
        QCOMPARE(FileBytes(folder + "Clients/Gamma.dat"), gamma);
        // Acme 95.00, Beta 0.00, Müller 12.50, Gamma's cut file 0.00.
        QCOMPARE(FileBytes(folder + "Tot.dat"), MoneyBytes(10750));
        // The journal is removed once its entries are put back.
        QVERIFY(!QFile::exists(folder + ".journal"));
        const CliRun check = RunCli(session, {"--data", folder, "check"});
        QCOMPARE(check.exitCode, 1);
        // The only problem left is Gamma's, and the report starts with its path.
        QVERIFY2(check.output.startsWith((folder + "Clients/Gamma.dat: ").toUtf8()), check.output.constData());
        QVERIFY(check.output.contains("1 problem(s) found."));
        // A history line for each file mended: what it held, what it holds
        // now, and the total outstanding the repair left.
        const QByteArray history = RunCli(session, {"--data", folder, "history", "--format", "csv"}).output;
        // Beta's line: amount -5.00, from 5.00 to 0.00, and the total 107.50 after repair; the
        // trailing empty field is the worked column.
        QVERIFY2(history.contains(",repair,Beta,,,-5.00,0.00,107.50,\r\n"), history.constData());
        // Tot.dat's line has no client: its amount 106.73 is 107.50 − 0.77, the new total less
        // what the file held.
        QVERIFY2(history.contains(",repair,,,,106.73,,107.50,\r\n"), history.constData());
    }
};

FENDREL_TEST(CheckTest)
#include "check_test.moc"
