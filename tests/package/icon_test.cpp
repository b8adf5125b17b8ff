// The icon renderer: the fixed-size icons show the picture of the scalable
// icon, and a drawing it cannot render faithfully stops it.

#include "support/test_registry.h"

#include <QColor>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// exitCode stays -1 when the renderer did not finish within the wait or did not exit normally, so
// such a run matches none of 0, 1 or 2.
struct Run {
    int exitCode = -1;
    QString errors;
};

Run MakeIcon(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(MAKE_ICON), arguments);
    // After 30 seconds the run counts as failed, with no error text.
    if (!process.waitForFinished(30000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardError())};
}

// Antialiased edges aside, a point well inside a shape has the shape's colour.
bool Near(QColor actual, QColor expected)
{
    // Red, green, blue and alpha may each differ by at most 12 of 255. Against QColor(0, 0, 0, 0),
    // that also means nearly transparent.
    constexpr int kTolerance = 12;
    return qAbs(actual.red() - expected.red()) <= kTolerance
        && qAbs(actual.green() - expected.green()) <= kTolerance
        && qAbs(actual.blue() - expected.blue()) <= kTolerance
        && qAbs(actual.alpha() - expected.alpha()) <= kTolerance;
}

} // namespace

class IconTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    // At 128 pixels one pixel is one unit of the drawing's view box.
    void picture_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QColor>("colour");
        const QColor rim(0x1F, 0x3A, 0x68), face(0xFF, 0xE6, 0x80), tick(0xC0, 0xA0, 0x30);
        const QColor hand(0x0B, 0x1A, 0x33);
        QTest::newRow("corner stays transparent") << QPoint(2, 2) << QColor(0, 0, 0, 0);
        QTest::newRow("rim") << QPoint(64, 10) << rim;
        QTest::newRow("face") << QPoint(45, 80) << face;
        QTest::newRow("centre") << QPoint(64, 64) << QColor(Qt::white);
        QTest::newRow("minute hand towards twelve") << QPoint(64, 45) << hand;
        QTest::newRow("hour hand towards three") << QPoint(80, 64) << hand;
        // Hands point only towards twelve and three, so the same distances towards nine and six
        // show the face.
        QTest::newRow("no hand towards nine") << QPoint(48, 64) << face;
        QTest::newRow("no hand towards six") << QPoint(64, 82) << face;
        // Ticks drawn once and turned about the centre.
        QTest::newRow("tick at three") << QPoint(98, 64) << tick;
        QTest::newRow("tick at six") << QPoint(64, 98) << tick;
        // The tick at one is 30 degrees past twelve: 36 × sin 30° = 18 across and 36 × cos 30° ≈
        // 31 up. The point between ticks, 9 across and 34 up, lies about 15 degrees round, halfway
        // between twelve and one.
        QTest::newRow("tick at one") << QPoint(64 + 18, 64 - 31) << tick;
        QTest::newRow("between ticks") << QPoint(64 + 9, 64 - 34) << face;
    }
    void picture()
    {
        QFETCH(QPoint, point);
        QFETCH(QColor, colour);
        const QString png = dir_.filePath(QStringLiteral("128.png"));
        // The 128-pixel image is rendered once into dir_, which lasts as long as the test object,
        // and later rows reuse it. If rendering fails, QCOMPARE fails that row and the next row
        // renders again.
        if (!QFile::exists(png))
            QCOMPARE(MakeIcon({QStringLiteral(ICON_SVG), QStringLiteral("128"), png}).exitCode, 0);
        const QImage image(png);
        QCOMPARE(image.size(), QSize(128, 128));
        const QColor actual = image.pixelColor(point);
        // The failure message gives the point and both colours as #AARRGGBB.
        QVERIFY2(Near(actual, colour), qPrintable(QStringLiteral("%1 is %2, expected %3")
                     .arg(QStringLiteral("(%1, %2)").arg(point.x()).arg(point.y()),
                          actual.name(QColor::HexArgb), colour.name(QColor::HexArgb))));
    }

    void sizeOfTheOutput()
    {
        const QString png = dir_.filePath(QStringLiteral("48.png"));
        QCOMPARE(MakeIcon({QStringLiteral(ICON_SVG), QStringLiteral("48"), png}).exitCode, 0);
        const QImage image(png);
        QCOMPARE(image.size(), QSize(48, 48));
        // The output keeps an alpha channel, so areas left undrawn can stay transparent.
        QVERIFY(image.hasAlphaChannel());
    }

    // The parts of SVG the renderer knows, each on a small drawing at 16 pixels.
    void drawingRules_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QColor>("colour");
        // This is a 2-wide blue line from (8, 1) to (8, 5), above the centre (8, 8). At 16 pixels,
        // one pixel is one unit.
        const QString line = QStringLiteral("<line x1='8' y1='1' x2='8' y2='5' stroke='#0000FF' stroke-width='2'");
        const QColor blue(Qt::blue), none(0, 0, 0, 0);
        // rotate(90 8 8) moves (8, 1)–(8, 5) to (15, 8)–(11, 8) in y-down coordinates, so (12, 8)
        // is blue and (8, 3) is empty.
        QTest::newRow("positive rotation turns clockwise")
            << line + " transform='rotate(90 8 8)'/>" << QPoint(12, 8) << blue;
        QTest::newRow("nothing left where it was turned from")
            << line + " transform='rotate(90 8 8)'/>" << QPoint(8, 3) << none;
        // The 4-wide stroke covers y 6 to 10, so (8, 9) is red only if the line takes the group's
        // stroke.
        QTest::newRow("group stroke inherited")
            << "<g stroke='#FF0000' stroke-width='4'><line x1='2' y1='8' x2='14' y2='8'/></g>"
            << QPoint(8, 9) << QColor(Qt::red);
        // 180 plus 90 is 270 degrees, which takes the line to (1, 8)–(5, 8), left of the centre,
        // so (3, 8) is blue.
        QTest::newRow("a group's rotation adds to its child's")
            << "<g transform='rotate(180 8 8)'>" + line + " transform='rotate(90 8 8)'/></g>"
            << QPoint(3, 8) << blue;
        QTest::newRow("fill black unless told") << QStringLiteral("<circle cx='8' cy='8' r='4'/>")
                                               << QPoint(8, 8) << QColor(Qt::black);
        QTest::newRow("fill none") << QStringLiteral("<circle cx='8' cy='8' r='4' fill='none'/>")
                                   << QPoint(8, 8) << none;
        const QString thick = QStringLiteral("<line x1='8' y1='2' x2='8' y2='8' stroke='#0000FF' stroke-width='4'");
        // The 4-wide line ends at y 8. A round cap adds a half-disc of radius 2 past that end,
        // covering pixel (7, 8), whose centre (7.5, 8.5) is about 0.7 from the end; a butt cap
        // leaves that pixel empty.
        QTest::newRow("round cap reaches past the end")
            << thick + " stroke-linecap='round'/>" << QPoint(7, 8) << blue;
        QTest::newRow("butt cap stops at the end") << thick + "/>" << QPoint(7, 8) << none;
    }
    void drawingRules()
    {
        QFETCH(QString, body);
        QFETCH(QPoint, point);
        QFETCH(QColor, colour);
        const QString input = dir_.filePath(QStringLiteral("rule.svg"));
        const QString output = dir_.filePath(QStringLiteral("rule.png"));
        QFile file(input);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Each row overwrites rule.svg, wrapping its body in a 16 by 16 view box.
        file.write("<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16' viewBox='0 0 16 16'>"
                   + body.toUtf8() + "</svg>");
        file.close();

        QCOMPARE(MakeIcon({input, QStringLiteral("16"), output}).exitCode, 0);
        const QColor actual = QImage(output).pixelColor(point);
        QVERIFY2(Near(actual, colour), qPrintable(actual.name(QColor::HexArgb)));
    }

    // What the renderer does not know stops it, naming what it met.
    void refusesWhatItCannotDraw_data()
    {
        QTest::addColumn<QString>("svg");
        QTest::addColumn<QString>("named");
        const QString head = QStringLiteral(
            "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16' viewBox='0 0 16 16'>");
        QTest::newRow("other shape") << head + "<rect width='4' height='4'/></svg>" << "<rect>";
        QTest::newRow("other transform")
            << head + "<circle cx='8' cy='8' r='2' transform='scale(2)'/></svg>" << "scale(2)";
        QTest::newRow("other attribute")
            << head + "<g opacity='0.5'><circle cx='8' cy='8' r='2'/></g></svg>" << "opacity";
        QTest::newRow("unknown colour")
            << head + "<circle cx='8' cy='8' r='2' fill='url(#shade)'/></svg>" << "url(#shade)";
        QTest::newRow("size missing") << head + "<circle cx='8' cy='8'/></svg>" << "attribute r ";
        QTest::newRow("view box not square")
            << QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 16 8'></svg>")
            << "square";
        // An empty expected text matches any error output, since contains() of an empty string is
        // true. For broken XML, only the exit code and the absent output are checked.
        QTest::newRow("not XML") << head + "<circle" << "";
    }
    void refusesWhatItCannotDraw()
    {
        QFETCH(QString, svg);
        QFETCH(QString, named);
        const QString input = dir_.filePath(QStringLiteral("odd.svg"));
        const QString output = dir_.filePath(QStringLiteral("odd.png"));
        QFile file(input);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(svg.toUtf8());
        file.close();
        // A leftover odd.png from an earlier row would hide whether this run wrote one.
        QFile::remove(output);

        const Run run = MakeIcon({input, QStringLiteral("16"), output});
        // Refused drawings exit with 1, kept apart from the usage errors' 2.
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errors.contains(named), qPrintable(run.errors));
        QVERIFY(!QFile::exists(output));
    }

    void usage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // Missing arguments, a size that is not a number, and size zero each count as a usage
        // error, with exit code 2 and "usage" in the error text.
        QTest::newRow("no arguments") << QStringList{};
        QTest::newRow("size not a number") << QStringList{QStringLiteral(ICON_SVG), "big", "x.png"};
        QTest::newRow("size zero") << QStringList{QStringLiteral(ICON_SVG), "0", "x.png"};
    }
    void usage()
    {
        QFETCH(QStringList, arguments);
        const Run run = MakeIcon(arguments);
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.errors.contains(QLatin1String("usage")));
    }
};

FENDREL_TEST(IconTest)
#include "icon_test.moc"
