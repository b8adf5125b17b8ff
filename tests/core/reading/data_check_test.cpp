// The check of a whole data folder, read through the view as the command
// line reads it: each broken rule one problem naming its file, in the order
// Tot.dat, the clients' and the staff's files, the journal and the hidden
// things, then the history; what can be mended says how; a sound folder has
// none.

#include "planted_data_set.h"

#include "core/reading/committed_view.h"
#include "core/reading/data_check.h"
#include "core/reading/folder_image.h"
#include "core/values/history_line.h"
#include "support/file_layouts.h"
#include "support/test_registry.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

using Kind = JournalEntry::Kind;

// Builds the middle column of a row. A notice gives "notice" or "notice, yet mended" whatever its
// mend is, so its amount never shows. Any other problem gets the words for its mend, and a header
// or total mend carries its amount as FormatMoney writes it.
QString MendOf(const DataProblem& problem)
{
    if (problem.weight == DataProblem::Weight::Notice)
        return problem.mend == DataProblem::Mend::None ? QStringLiteral("notice")
                                                       : QStringLiteral("notice, yet mended");
    switch (problem.mend) {
    case DataProblem::Mend::None: return QStringLiteral("for a person");
    case DataProblem::Mend::Header: return QStringLiteral("header ") + FormatMoney(problem.value);
    case DataProblem::Mend::Total: return QStringLiteral("total ") + FormatMoney(problem.value);
    case DataProblem::Mend::Journal: return QStringLiteral("put back");
    case DataProblem::Mend::Leftover: return QStringLiteral("removed");
    }
    // Reached only for a mend that no case names. The column is then left empty, so that row
    // cannot match its expectation.
    return QString();
}

// Each row's expectation: "<file> | <how it is mended> | <words its reason holds>".
QStringList Described(const std::vector<DataProblem>& problems, const QStringList& expected)
{
    // Rows are built in the order the check reports its problems, so the comparison tests that
    // order as well as the count. A problem past the last expected row has no words to match and
    // keeps its whole reason.
    QStringList seen;
    for (size_t i = 0; i < problems.size(); ++i) {
        const DataProblem& problem = problems[i];
        // The words the row expects, when the reason holds them; else the
        // whole reason, to show.
        const QString words = i < size_t(expected.size()) ? expected.at(int(i)).section(" | ", 2) : QString();
        const QString reason =
            !words.isEmpty() && problem.reason.contains(words) ? words : problem.reason;
        // The three parts are joined with the same " | " the expected rows use, so a matching
        // problem gives exactly its expected row.
        seen.append(problem.file + " | " + MendOf(problem) + " | " + reason);
    }
    return seen;
}

} // namespace

// Each row plants the standard data set, changed by `changes` and with `journal` as its journal,
// then checks it the way the command line does. The rows, in the check's order, cover sums,
// lengths, foreign entries, case clashes, leftovers, journals and history.
class DataCheckTest : public QObject {
    Q_OBJECT
private slots:
    void problemsOfAPlantedFolder_data()
    {
        QTest::addColumn<FolderSnapshot>("changes");
        QTest::addColumn<QByteArray>("journal");
        QTest::addColumn<QStringList>("problems");
        // A charge record is 66 bytes and a header 8, as the lengths in the cut-record row bear
        // out.
        const QByteArray design = ChargeRecordBytes("Design", 60, 7500);
        const QByteArray admin = ChargeRecordBytes("Admin", 20, 2000);
        // A zero header with no records, used where a planted file needs a whole account but its
        // amounts do not matter.
        const QByteArray account = MoneyBytes(0);
        // clang-format off
        QTest::newRow("sound") << FolderSnapshot{} << QByteArray() << QStringList();
        // kLeftOut removes the month the set holds. Having no history yet is no problem.
        QTest::newRow("a sound folder with no history yet")
            << FolderSnapshot{{".history/2026-12.csv", kLeftOut}} << QByteArray() << QStringList();

        // What the sums say.
        QTest::newRow("a header that disagrees with its records, and Tot.dat with it")
            << FolderSnapshot{{"Clients/Acme.dat", MoneyBytes(9000) + design + admin}} << QByteArray()
            << QStringList{"Tot.dat | total 102.50 | The total outstanding is 107.50, the sum of the accounts' charges to date 102.50.",
                           "Clients/Acme.dat | header 95.00 | Its charges to date are 90.00, the sum of its records 95.00."};
        // The accounts still agree with their records, so only Tot.dat is named, and it is mended
        // to their sum.
        QTest::newRow("Tot.dat alone disagrees")
            << FolderSnapshot{{"Tot.dat", MoneyBytes(10000)}} << QByteArray()
            << QStringList{"Tot.dat | total 107.50 | The total outstanding is 100.00"};
        // A missing Tot.dat is mended with the sum of the accounts, like a wrong one.
        QTest::newRow("Tot.dat missing")
            << FolderSnapshot{{"Tot.dat", kLeftOut}} << QByteArray()
            << QStringList{"Tot.dat | total 107.50 | It is missing."};

        // Files cut or of the wrong length.
        QTest::newRow("Tot.dat short")
            << FolderSnapshot{{"Tot.dat", MoneyBytes(10750).left(5)}} << QByteArray()
            << QStringList{"Tot.dat | total 107.50 | It is 5 bytes long, not 8."};
        // 8 header bytes, one 66-byte record and 10 bytes of the next give 84, which is no whole
        // count of records.
        QTest::newRow("a cut record")
            << FolderSnapshot{{"Clients/Acme.dat", MoneyBytes(9500) + design + admin.left(10)}}
            << QByteArray()
            << QStringList{"Clients/Acme.dat | for a person | It is 84 bytes long, not 8 bytes and whole 66-byte records"};
        // The header alone is cut to 4 of its 8 bytes.
        QTest::newRow("a cut header")
            << FolderSnapshot{{"Clients/Beta.dat", MoneyBytes(0).left(4)}} << QByteArray()
            << QStringList{"Clients/Beta.dat | for a person | It is 4 bytes long"};
        // A rate file is the 8-byte amount alone, so one byte more makes 9.
        QTest::newRow("a rate file too long")
            << FolderSnapshot{{"Staff/Admin.dat", MoneyBytes(6000) + "x"}} << QByteArray()
            << QStringList{"Staff/Admin.dat | for a person | It is 9 bytes long, not 8."};

        // What stands in the folders besides the program's files.
        QTest::newRow("names and things the program does not write")
            << FolderSnapshot{{"Clients/notes.txt", account}, {"Clients/Link.dat", "<link> Acme.dat"},
                              {"Clients/Sub.dat", "<folder>"}, {"Staff/Pipe.dat", "<other>"}}
            << QByteArray()
            << QStringList{"Clients/Link.dat | for a person | A link stands in a data file's place",
                           "Clients/notes.txt | for a person | Its name does not end in \".dat\"",
                           "Clients/Sub.dat | for a person | It is not a regular file",
                           "Staff/Pipe.dat | for a person | It is not a regular file"};
        // With every account gone the sum is 0, so Tot.dat is planted as 0 and only the two
        // folders are named, each by its name with a trailing slash.
        QTest::newRow("the clients' and staff folders missing")
            << FolderSnapshot{{"Clients/Acme.dat", kLeftOut}, {"Clients/Beta.dat", kLeftOut},
                              {"Clients/Gamma.dat", kLeftOut}, {"Staff/Design.dat", kLeftOut},
                              {"Staff/Admin.dat", kLeftOut}, {"Tot.dat", MoneyBytes(0)}}
            << QByteArray()
            << QStringList{"Clients/ | for a person | The clients' folder is missing.",
                           "Staff/ | for a person | The staff folder is missing."};

        // Names that stand for one file where letter case is ignored: a
        // notice for each group the folder lists, in folder order, even
        // where a name with a non-ASCII letter stands between its members.
        QTest::newRow("names that differ only in letter case")
            << FolderSnapshot{{"Clients/BETA.dat", account}, {"Clients/beta.dat", account},
                              {"Staff/admin.dat", MoneyBytes(6000)}}
            << QByteArray()
            << QStringList{"Clients/ | notice | \"BETA.dat\", \"Beta.dat\" and \"beta.dat\" differ only in letter case",
                           "Staff/ | notice | \"Admin.dat\" and \"admin.dat\" differ only in letter case"};
        QTest::newRow("a group apart in folder order")
            << FolderSnapshot{{QStringLiteral("Clients/a\u00c9.dat"), account},
                              {QStringLiteral("Clients/A\u00c9.dat"), account},
                              {QStringLiteral("Clients/A\u00e9.dat"), account}}
            << QByteArray()
            << QStringList{QStringLiteral("Clients/ | notice | \"A\u00c9.dat\" and \"a\u00c9.dat\" differ only in letter case")};
        // The link BETA.dat and the hidden .beta.dat are left out of the group. The notice names
        // only the set's Beta.dat and the planted beta.dat.
        QTest::newRow("what the folder does not list is no part of a group")
            << FolderSnapshot{{"Clients/BETA.dat", "<link> Beta.dat"}, {"Clients/.beta.dat", account},
                              {"Clients/beta.dat", account}}
            << QByteArray()
            << QStringList{"Clients/BETA.dat | for a person | A link stands in a data file's place",
                           "Clients/ | notice | \"Beta.dat\" and \"beta.dat\" differ only in letter case"};

        // The hidden things stopped actions leave, and journals.
        QTest::newRow("leftovers")
            << FolderSnapshot{{".journal.tmp", "x"}, {"Clients/.creating.tmp", account},
                              {"Staff/.replacing.tmp", account}, {"Clients/.recalc/Acme.dat", account},
                              {".recalculating", ""}, {"Clients/.recalc-1.tmp", account},
                              {"Clients/.hidden.dat", account}}
            << QByteArray()
            << QStringList{".journal.tmp | removed | left by a stopped action",
                           ".recalculating | removed | left by a stopped action",
                           "Clients/.creating.tmp | removed | left by a stopped action",
                           "Staff/.replacing.tmp | removed | left by a stopped action",
                           "Clients/.recalc/ | removed | left by a stopped action",
                           "Clients/.recalc-1.tmp | removed | left by a stopped action"};
        // Clients/.recalc-1.tmp counts as a leftover only beside the .recalculating mark, as in
        // the row before. Alone it gives no problem.
        QTest::newRow("waiting files without their mark are no leftovers")
            << FolderSnapshot{{"Clients/.recalc-1.tmp", account}} << QByteArray() << QStringList();
        // The journal holds Tot.dat as 5.00. The check reads the files as the journal would put
        // them back, so the total's problem comes first and the journal's follows.
        QTest::newRow("a pending journal: the files as they were before it")
            << FolderSnapshot{} << EncodeJournal({KeptEntry(Kind::Whole, "Tot.dat", MoneyBytes(500))})
            << QStringList{"Tot.dat | total 107.50 | The total outstanding is 5.00",
                           ".journal | put back | stopped half way"};
        // Bytes that do not decode as a journal are also to be put back.
        QTest::newRow("a journal that cannot be trusted")
            << FolderSnapshot{} << QByteArray("not a journal")
            << QStringList{".journal | put back | cannot be trusted"};
        // A journal set aside is not removed. It is left for a person.
        QTest::newRow("a journal set aside")
            << FolderSnapshot{{".journal.damaged", "x"}} << QByteArray()
            << QStringList{".journal.damaged | for a person | set aside as damaged"};

        // The history's shapes.
        QTest::newRow("a history line cut")
            << FolderSnapshot{{".history/2026-12.csv", kHistoryHeader + kPlantedLine + kPlantedLine.left(20)}}
            << QByteArray()
            << QStringList{".history/2026-12.csv | for a person | Line 3 is not a whole history line"};
        // Only the history folder's own problem is expected. No month under it is reported.
        QTest::newRow("a file in the history folder's place")
            << FolderSnapshot{{".history/2026-12.csv", kLeftOut}, {".history", "x"}} << QByteArray()
            << QStringList{".history | for a person | It is not a folder"};
        QTest::newRow("a link in the history folder's place")
            << FolderSnapshot{{".history/2026-12.csv", kLeftOut}, {".history", "<link> Clients"}}
            << QByteArray()
            << QStringList{".history | for a person | A link stands in the history folder's place"};
        // Each month's place is judged by itself, in month order.
        QTest::newRow("a link and a folder in months' places")
            << FolderSnapshot{{".history/2026-11.csv", "<link> 2026-12.csv"}, {".history/2027-01.csv", "<folder>"}}
            << QByteArray()
            << QStringList{".history/2026-11.csv | for a person | A link stands in a history file's place",
                           ".history/2027-01.csv | for a person | It is not a regular file"};
        // clang-format on
    }
    // The directory must outlive the view. It is removed when the test returns.
    void problemsOfAPlantedFolder()
    {
        QFETCH(FolderSnapshot, changes);
        QFETCH(QByteArray, journal);
        QFETCH(QStringList, problems);
        QTemporaryDir dir;
        const CommittedView view(PlantDataSet(dir, changes, journal));
        // The expected rows themselves are compared, so Described's rows must match them word for
        // word.
        QCOMPARE(Described(CheckDataFolder(ReadDataFolderImage(view)), problems), problems);
    }
};

FENDREL_TEST(DataCheckTest)
#include "data_check_test.moc"
