// The journal's bytes: every kind of kept file comes back as it was written,
// and anything a writing action could not have written whole is refused, so
// that recovery never puts back a file outside the data folder or in a way
// no action keeps it.

#include "core/journal/journal_format.h"

#include "support/file_layouts.h"
#include "support/test_registry.h"

#include <QtTest>

#include <vector>

using Entries = std::vector<JournalEntry>;
// Registers the entry vector with Qt's meta-type system, so QTest::addColumn and QFETCH can carry
// a whole journal as one row value.
Q_DECLARE_METATYPE(Entries)

namespace {

using Kind = JournalEntry::Kind;

// A month's history file shared by the Head and Record entries below, since a Record is only
// accepted when another entry keeps that same file.
const QByteArray kHistory = QByteArrayLiteral(".history/2026-03.csv");
const QByteArray kLine = QByteArrayLiteral("2026-03-02T09:15:00+01:00,post,Smith,30,37.50\r\n");

// A journal of every kind, as a Recalculate or a Post could leave it.
Entries EveryKind()
{
    // Seven entries in one journal, covering every kind. The single Record is last, at index 6,
    // which is what the "every kind" row expects CommitRecordOf to find. Its offset of 4000 equals
    // the kept Head length of kHistory, and an equal offset is accepted where a larger one is
    // refused (see "record past the kept length").
    return {
        KeptEntry(Kind::Whole, "Tot.dat", QByteArray::fromHex("B0710B0000000000")),
        KeptEntry(Kind::Linked, "Clients/Smith.dat", "Clients/.recalc/Smith.dat"),
        KeptEntry(Kind::Head, "Clients/Jones.dat", QByteArray::fromHex("00ff00ff00ff00ff"), 140),
        KeptEntry(Kind::Absent, "Clients/.archive/Jones.dat"),
        KeptEntry(Kind::Whole, "Staff/Lee.dat", QByteArray("\0\0\0\0\0\0\0\0", 8)),
        KeptEntry(Kind::Head, kHistory, "2026-03-", 4000),
        KeptEntry(Kind::Record, kHistory, kLine, 4000),
    };
}

} // namespace

class JournalFormatTest : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data()
    {
        QTest::addColumn<Entries>("entries");
        // Fetched alongside the entries so one data table covers both field-by-field round trips
        // and where the commit record is found.
        QTest::addColumn<int>("recordAt"); // index of the commit record, -1 for none
        QTest::newRow("no entries") << Entries{} << -1;
        QTest::newRow("absent total") << Entries{KeptEntry(Kind::Absent, "Tot.dat")} << -1;
        QTest::newRow("whole account, every byte value")
            << Entries{KeptEntry(Kind::Whole, "Clients/a.dat", QByteArray("\0\x01\xff\r\n\"", 6))}
            << -1;
        // Zero kept bytes must come back as zero bytes, so an empty Whole cannot be lost or merged
        // with a neighbouring entry.
        QTest::newRow("empty whole rate")
            << Entries{KeptEntry(Kind::Whole, "Staff/Lee.dat", QByteArray())} << -1;
        // 5000000000 is above 2^32 (4294967296), so the length must survive encoding without being
        // cut to 32 bits.
        QTest::newRow("head beyond 32 bits")
            << Entries{KeptEntry(Kind::Head, "Clients/a.dat", "12345678", Q_INT64_C(5000000000))}
            << -1;
        QTest::newRow("linked to recalculation's copy")
            << Entries{KeptEntry(Kind::Linked, "Clients/a.dat", "Clients/.recalc/a.dat")} << -1;
        QTest::newRow("free name in the archive")
            << Entries{KeptEntry(Kind::Absent, "Clients/.archive/a.dat")} << -1;
        // Names are compared as raw bytes, so bytes above 0x7f must pass through unchanged.
        QTest::newRow("non-ASCII name")
            << Entries{KeptEntry(Kind::Absent, "Clients/Zo\xc3\xab \xe9.dat")} << -1;
        // A file kept as Absent is new, so its record may start at offset 0; compare row 199,
        // where offset 5 in a new file is refused.
        QTest::newRow("record for a new history file")
            << Entries{KeptEntry(Kind::Absent, kHistory), KeptEntry(Kind::Record, kHistory, kLine, 0)}
            << 1;
        // The Record comes before its file's Head and is still found at index 0, so matching a
        // record to its file does not depend on entry order.
        QTest::newRow("record before its history file")
            << Entries{KeptEntry(Kind::Record, kHistory, kLine, 75), KeptEntry(Kind::Head, kHistory, "", 75)}
            << 0;
        QTest::newRow("every kind") << EveryKind() << 6;
    }
    void roundTrip()
    {
        QFETCH(Entries, entries);
        QFETCH(int, recordAt);
        const std::optional<Entries> decoded = DecodeJournal(EncodeJournal(entries));
        QVERIFY(decoded);
        QCOMPARE(decoded->size(), entries.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            const JournalEntry& got = (*decoded)[i];
            QCOMPARE(got.kind, entries[i].kind);
            QCOMPARE(got.relative, entries[i].relative);
            QCOMPARE(got.bytes, entries[i].bytes);
            QCOMPARE(got.length, entries[i].length);
        }
        // CommitRecordOf returns a pointer into the decoded vector, so comparing addresses checks
        // which entry it picked, not just equal content.
        const JournalEntry* record = CommitRecordOf(*decoded);
        if (recordAt < 0)
            QCOMPARE(record, nullptr);
        else
            QCOMPARE(record, &(*decoded)[static_cast<size_t>(recordAt)]);
    }

    // A journal cut short, by a failed write or a full disk, at any point.
    void cutJournalIsRefused()
    {
        // Every proper prefix, from size 0 up to one byte short, must fail to decode, so no cut
        // point leaves a readable journal.
        const QByteArray whole = EncodeJournal(EveryKind());
        QVERIFY(DecodeJournal(whole));
        for (qsizetype size = 0; size < whole.size(); ++size)
            QVERIFY2(!DecodeJournal(whole.left(size)), qPrintable(QString::number(size)));
    }

    // What a stop while the journal was written leaves under its name (the
    // beginning of a journal, cut anywhere) is told from a journal damaged
    // or written by something else, which the next start sets aside.
    void cutJournalIsToldFromDamage()
    {
        const QByteArray whole = EncodeJournal(EveryKind());
        // The same prefixes, including the empty one, must all count as cut, so a stop during
        // writing is never mistaken for damage.
        for (qsizetype size = 0; size < whole.size(); ++size)
            QVERIFY2(IsCutJournal(whole.left(size)), qPrintable(QString::number(size)));
        QByteArray unknownKind = whole;
        // Changes one byte four places past the header line and then cuts three bytes off the end
        // below, so this prefix matches no journal the encoder could write.
        unknownKind[QByteArray("fendrel journal 1\n").size() + 4] = '\x09';
        QByteArray otherContent = whole;
        // Flips one bit near the end but keeps the full length, so the bytes are not a prefix of
        // the written journal even though nothing is missing.
        otherContent[whole.size() - 9] = static_cast<char>(otherContent[whole.size() - 9] ^ 1);
        // None of these is a cut journal: the whole journal itself, the journal with a byte added,
        // a different header, a stray byte, zeros of the same length, a changed kind, and changed
        // content.
        for (const QByteArray& notCut :
             {whole, whole + '\0', QByteArray("fendrel journal 2\n"), QByteArray("x"),
              QByteArray(whole.size(), '\0'), unknownKind.left(unknownKind.size() - 3),
              otherContent})
            QVERIFY2(!IsCutJournal(notCut), notCut.left(24).toHex().constData());
    }

    void flippedByteIsRefused()
    {
        const QByteArray whole = EncodeJournal(EveryKind());
        for (qsizetype at = 0; at < whole.size(); ++at) {
            // Each byte gets its low and its high bit flipped in turn, so header, lengths, payload
            // and checksum are all covered, with two decodes per byte.
            for (const char flip : {'\x01', '\x80'}) {
                QByteArray damaged = whole;
                damaged[at] = static_cast<char>(damaged[at] ^ flip);
                QVERIFY2(!DecodeJournal(damaged), qPrintable(QString::number(at)));
            }
        }
    }

    void trailingBytesAreRefused()
    {
        QVERIFY(!DecodeJournal(EncodeJournal(EveryKind()) + '\0'));
        // Two valid empty journals joined together are refused as well, so decoding must end
        // exactly where the first journal ends.
        QVERIFY(!DecodeJournal(EncodeJournal({}) + EncodeJournal({})));
    }

    // Journals written whole, checksum and all, that no writing action writes.
    void unsoundEntriesAreRefused_data()
    {
        QTest::addColumn<Entries>("entries");
        // Outside the data folder, or not a plain name in one of its folders.
        QTest::newRow("empty path") << Entries{KeptEntry(Kind::Absent, "")};
        QTest::newRow("parent of the folder") << Entries{KeptEntry(Kind::Absent, "../Tot.dat")};
        QTest::newRow("parent within clients")
            << Entries{KeptEntry(Kind::Whole, "Clients/../../x.dat", "x")};
        QTest::newRow("clients' parent itself") << Entries{KeptEntry(Kind::Absent, "Clients/..")};
        QTest::newRow("absolute") << Entries{KeptEntry(Kind::Whole, "/etc/passwd", "x")};
        QTest::newRow("absolute clients")
            << Entries{KeptEntry(Kind::Whole, "/Clients/a.dat", "x")};
        QTest::newRow("empty name between slashes") << Entries{KeptEntry(Kind::Absent, "Clients//a.dat")};
        QTest::newRow("folder, no name") << Entries{KeptEntry(Kind::Absent, "Staff/")};
        QTest::newRow("sub-folder") << Entries{KeptEntry(Kind::Whole, "Clients/sub/a.dat", "x")};
        QTest::newRow("NUL in the name")
            << Entries{KeptEntry(Kind::Absent, QByteArray("Clients/a\0/../../x", 18))};
        QTest::newRow("parent within the archive")
            << Entries{KeptEntry(Kind::Absent, "Clients/.archive/../../x")};
        QTest::newRow("hidden name") << Entries{KeptEntry(Kind::Whole, "Clients/.journal", "x")};
        QTest::newRow("the journal itself") << Entries{KeptEntry(Kind::Whole, ".journal", "x")};
        QTest::newRow("not a month's file")
            << Entries{KeptEntry(Kind::Absent, ".history/notes.txt")};
        QTest::newRow("link to outside")
            << Entries{KeptEntry(Kind::Linked, "Clients/a.dat", "Clients/.recalc/../../x")};
        QTest::newRow("link to another account")
            << Entries{KeptEntry(Kind::Linked, "Clients/a.dat", "Clients/b.dat")};
        // A kind no action writes for that place.
        QTest::newRow("unknown kind") << Entries{KeptEntry(static_cast<Kind>(5), "Tot.dat")};
        QTest::newRow("whole history file") << Entries{KeptEntry(Kind::Whole, kHistory, "x")};
        QTest::newRow("whole archive name")
            << Entries{KeptEntry(Kind::Whole, "Clients/.archive/a.dat", "x")};
        // The total and the staff rates appear only as Whole in EveryKind, and a Head for either
        // of them is refused.
        QTest::newRow("head of the total") << Entries{KeptEntry(Kind::Head, "Tot.dat", "", 8)};
        QTest::newRow("head of a rate") << Entries{KeptEntry(Kind::Head, "Staff/a.dat", "", 8)};
        QTest::newRow("linked total")
            << Entries{KeptEntry(Kind::Linked, "Tot.dat", "Clients/.recalc/Tot.dat")};
        QTest::newRow("absent in recalculation's folder")
            << Entries{KeptEntry(Kind::Absent, "Clients/.recalc/a.dat")};
        // A kept head of 8 bytes cannot come from a file that was only 7 bytes long.
        QTest::newRow("head longer than its length")
            << Entries{KeptEntry(Kind::Head, "Clients/a.dat", "12345678", 7)};
        QTest::newRow("negative head length")
            << Entries{KeptEntry(Kind::Head, "Clients/a.dat", "", -1)};
        QTest::newRow("record for an account")
            << Entries{KeptEntry(Kind::Head, "Clients/a.dat", "", 8),
                       KeptEntry(Kind::Record, "Clients/a.dat", kLine, 8)};
        QTest::newRow("empty record")
            << Entries{KeptEntry(Kind::Head, kHistory, "", 8), KeptEntry(Kind::Record, kHistory, "", 8)};
        // Commit records the change could not have written.
        QTest::newRow("two commit records")
            << Entries{KeptEntry(Kind::Head, kHistory, "", 8), KeptEntry(Kind::Record, kHistory, kLine, 8),
                       KeptEntry(Kind::Record, kHistory, kLine, 8)};
        // A Record needs an entry keeping its own file; a bare record, or one naming a different
        // month, gives recovery no length to cut back to.
        QTest::newRow("record for a file not kept")
            << Entries{KeptEntry(Kind::Record, kHistory, kLine, 0)};
        QTest::newRow("record for another month's file")
            << Entries{KeptEntry(Kind::Absent, ".history/2026-02.csv"),
                       KeptEntry(Kind::Record, kHistory, kLine, 0)};
        // The record's offset must not be past the kept length: 9 against a kept 8 is refused.
        QTest::newRow("record past the kept length")
            << Entries{KeptEntry(Kind::Head, kHistory, "", 8), KeptEntry(Kind::Record, kHistory, kLine, 9)};
        QTest::newRow("record within a new file")
            << Entries{KeptEntry(Kind::Absent, kHistory), KeptEntry(Kind::Record, kHistory, kLine, 5)};
    }
    void unsoundEntriesAreRefused()
    {
        QFETCH(Entries, entries);
        // Each row encodes with a valid checksum, so refusal must come from checking the entries
        // themselves, not from how the bytes are formed.
        QVERIFY(!DecodeJournal(EncodeJournal(entries)));
    }
};

FENDREL_TEST(JournalFormatTest)
#include "journal_format_test.moc"
