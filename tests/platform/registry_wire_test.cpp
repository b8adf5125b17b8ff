// The window registry's bytes on their own: the request lines a program
// serves and the ones it refuses, the state answer, and the titles files.

#include "platform/registry/registry_wire.h"

#include "support/test_registry.h"

#include <QtTest>

using namespace RegistryDetail;

namespace {

// "<id> <title>" a window, to compare lists of windows in one go.
QStringList Described(const QList<RegisteredWindow>& windows)
{
    QStringList lines;
    for (const RegisteredWindow& window : windows)
        lines.append(QString::number(window.id) + QLatin1Char(' ') + window.title);
    return lines;
}

} // namespace

// Tests the registry's byte forms as plain functions, with no registry running: request lines
// through ParseRequest and their builders, state replies in both directions, and titles files
// through EncodeTitles and DecodeTitles.
class RegistryWireTest : public QObject {
    Q_OBJECT
private slots:
    void parseRequest_data()
    {
        QTest::addColumn<QByteArray>("line");
        // "show <id> <0|1> <token>", "state <id>", "" for refused
        QTest::addColumn<QString>("parsed");
        // The command shows as its int (0 for normal, 1 for minimized in these rows), and the
        // token comes last, so an empty token leaves a trailing blank.
        QTest::newRow("show normal") << QByteArray("SHOW 7 normal") << QStringLiteral("show 7 0 ");
        QTest::newRow("show minimized") << QByteArray("SHOW 7 minimized") << QStringLiteral("show 7 1 ");
        // The token is carried percent-encoded and comes out decoded: "k-1%2F2" is read back as
        // "k-1/2".
        QTest::newRow("show with a token") << QByteArray("SHOW 7 normal k-1%2F2")
                                           << QStringLiteral("show 7 0 k-1/2");
        // A trailing blank makes an empty fourth word, and that is refused rather than read as an
        // empty token.
        QTest::newRow("token after an empty word") << QByteArray("SHOW 7 normal ") << QString();
        QTest::newRow("two tokens") << QByteArray("SHOW 7 normal a b") << QString();
        QTest::newRow("state") << QByteArray("STATE 7") << QStringLiteral("state 7");
        // The id is unsigned 64-bit: 18446744073709551615 is accepted, and one more no longer fits
        // and is refused.
        QTest::newRow("largest id") << QByteArray("STATE 18446744073709551615")
                                    << QStringLiteral("state 18446744073709551615");
        QTest::newRow("id too large") << QByteArray("STATE 18446744073709551616") << QString();
        QTest::newRow("id not a number") << QByteArray("STATE x") << QString();
        QTest::newRow("no id") << QByteArray("STATE") << QString();
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("unknown show") << QByteArray("SHOW 7 sideways") << QString();
        // Case matters in both directions: request words must be capitals and show words small
        // letters.
        QTest::newRow("show word in capitals") << QByteArray("SHOW 7 Normal") << QString();
        QTest::newRow("request in small letters") << QByteArray("show 7 normal") << QString();
        QTest::newRow("show without how") << QByteArray("SHOW 7") << QString();
        QTest::newRow("state with a word more") << QByteArray("STATE 7 normal") << QString();
        // Words must be split by exactly one blank; an empty word between two blanks refuses the
        // line.
        QTest::newRow("doubled blank") << QByteArray("SHOW  7 normal") << QString();
        QTest::newRow("unknown request") << QByteArray("CLOSE 7") << QString();
    }
    void parseRequest()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, parsed);
        const std::optional<Request> request = ParseRequest(line);
        QString got;
        // Only the Show kind carries a command and token; any other parsed request is written in
        // the state form.
        if (request && request->kind == Request::Kind::Show)
            got = QStringLiteral("show %1 %2 %3")
                      .arg(request->id)
                      .arg(int(request->command))
                      .arg(request->activationToken);
        else if (request)
            got = QStringLiteral("state %1").arg(request->id);
        QCOMPARE(got, parsed);
    }

    // What a client sends is what a server reads; no token can break the
    // request's line or words.
    void requestsRoundTrip()
    {
        // The tokens carry an empty value, blanks, a newline, a percent sign and non-ASCII text,
        // every character that could split a word or the line if sent raw.
        const QStringList tokens{QString(), QStringLiteral("8c0f-77"),
                                 QStringLiteral("two words\nand a line"),
                                 QStringLiteral("100% caf\u00e9")};
        for (const ShowCommand command : {ShowCommand::Normal, ShowCommand::Minimized}) {
            for (const QString& token : tokens) {
                const QByteArray line = ShowRequest(42, command, token);
                // Requests are framed by lines, so an encoded token must never add a newline.
                QVERIFY(!line.contains('\n'));
                const std::optional<Request> show = ParseRequest(line);
                QVERIFY(show && show->kind == Request::Kind::Show);
                QCOMPARE(show->id, quint64(42));
                QCOMPARE(int(show->command), int(command));
                QCOMPARE(show->activationToken, token);
            }
        }
        const std::optional<Request> state = ParseRequest(StatusRequest(43));
        QVERIFY(state && state->kind == Request::Kind::Status);
        QCOMPARE(state->id, quint64(43));
    }

    // A token too long for a request is left out rather than cut: the request
    // still goes, and the running copy asks for activation without one.
    void overLongTokenLeftOut()
    {
        // A token of exactly kMaxTokenBytes must still fit within kMaxRequestBytes and arrive
        // whole; one byte more drops the whole token.
        const QString longest(int(kMaxTokenBytes), QLatin1Char('t'));
        const QByteArray kept = ShowRequest(1, ShowCommand::Normal, longest);
        QVERIFY(kept.size() <= kMaxRequestBytes);
        QCOMPARE(ParseRequest(kept)->activationToken, longest);
        QCOMPARE(ShowRequest(1, ShowCommand::Normal, longest + QLatin1Char('t')),
                 QByteArray("SHOW 1 normal"));
        // Counted as sent: each blank takes three bytes.
        QCOMPARE(ShowRequest(1, ShowCommand::Normal, QString(int(kMaxTokenBytes) / 2, QLatin1Char(' '))),
                 QByteArray("SHOW 1 normal"));
    }

    void statusReply_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("parsed"); // visible, minimized, active in 0s and 1s; "" for none
        // Bit 2 is visible, bit 1 minimized, bit 0 active: bits 5 (binary 101) gives visible and
        // active, expected "101". Each row is named after its reply bytes.
        for (int bits = 0; bits < 8; ++bits) {
            const WindowStatus status{(bits & 4) != 0, (bits & 2) != 0, (bits & 1) != 0};
            const QByteArray reply = StatusReply(status);
            const QString expected = QStringLiteral("%1%2%3").arg(bits >> 2).arg((bits >> 1) & 1).arg(bits & 1);
            QTest::newRow(reply.constData()) << reply << expected;
        }
        // Replies to other requests, and replies with too few or too many flags or in small
        // letters, give no status.
        QTest::newRow("answer to a show") << QByteArray(kReplyOk) << QString();
        QTest::newRow("no such window") << QByteArray(kReplyNone) << QString();
        QTest::newRow("refused") << QByteArray(kReplyError) << QString();
        QTest::newRow("nothing") << QByteArray() << QString();
        QTest::newRow("word missing") << QByteArray("STATE 1 0") << QString();
        QTest::newRow("word more") << QByteArray("STATE 1 0 1 1") << QString();
        QTest::newRow("small letters") << QByteArray("state 1 0 1") << QString();
    }
    void statusReply()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, parsed);
        const std::optional<WindowStatus> status = ParseStatusReply(reply);
        QString got;
        // Flags are written in the same visible, minimized, active order as the expected column.
        if (status)
            got = QStringLiteral("%1%2%3").arg(int(status->visible)).arg(int(status->minimized))
                                          .arg(int(status->active));
        QCOMPARE(got, parsed);
    }

    void statusReplyBytes()
    {
        QCOMPARE(StatusReply({true, false, true}), QByteArray("STATE 1 0 1"));
        // A default WindowStatus has all three flags false.
        QCOMPARE(StatusReply({}), QByteArray("STATE 0 0 0"));
    }

    void decodeTitles_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("windows");
        // A titles file holds one line per window: the id, a blank, then the title percent-encoded
        // as UTF-8.
        QTest::newRow("percent-encoded") << QByteArray("1 Left%20behind\n")
                                         << QStringList{"1 Left behind"};
        QTest::newRow("UTF-8") << QByteArray("2 caf%C3%A9\n") << QStringList{"2 caf\u00e9"};
        QTest::newRow("last line unended") << QByteArray("3 a\n4 b") << QStringList{"3 a", "4 b"};
        QTest::newRow("empty title kept") << QByteArray("5 \n") << QStringList{"5 "};
        // A non-numeric id, a leading blank, an id with no blank after it, an empty line and a
        // negative id are each skipped without affecting the lines around them.
        QTest::newRow("malformed lines passed over")
            << QByteArray("x b\n 6 c\n7\n\n-8 d\n9 kept\n") << QStringList{"9 kept"};
        QTest::newRow("empty file") << QByteArray() << QStringList{};
    }
    void decodeTitles()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, windows);
        // The process given to DecodeTitles is stamped on every decoded window.
        const QList<RegisteredWindow> decoded = DecodeTitles(77, text);
        QCOMPARE(Described(decoded), windows);
        for (const RegisteredWindow& window : decoded)
            QCOMPARE(window.process, qint64(77));
    }

    // No title can break its line or another's.
    void titlesRoundTrip()
    {
        // Described compares only ids and titles, so the process field can stay 0 on both sides.
        const QList<RegisteredWindow> windows{
            {0, 1, QStringLiteral("two\nlines")},
            {0, 2, QStringLiteral("100% 3 x")},
            {0, 3, QStringLiteral("caf\u00e9  5:46")},
            {0, 4, QString()},
        };
        const QByteArray text = EncodeTitles(windows);
        // Exactly one newline per window shows that no title added a line of its own.
        QCOMPARE(text.count('\n'), windows.size());
        QCOMPARE(Described(DecodeTitles(0, text)), Described(windows));
    }
};

FENDREL_TEST(RegistryWireTest)
#include "registry_wire_test.moc"
