// How long an itemized listing takes from the Itemize handler's start until
// its window is shown modally with the caret on the last line, offscreen,
// beside the floor measured in the same run: reading the same files with plain
// reads and setting the same text into the same box of a shown listing window
// once, caret to the end.
//
//   ./build/bench/listing_bench [runs]
//
// Cases: the client listing of an account with 10,000 and with 100,000
// records, and the totals listing of 10,000 clients. Each figure is the best
// of `runs` (default 3).

#include "core/global.h"
#include "core/layouts.h"
#include "core/listing.h"
#include "frame/edit.h"
#include "listings/itemize.h"
#include "listings/lister.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextBlock>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

QByteArray ReadFile(const QString& path, qint64 count = -1)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return count < 0 ? file.readAll() : file.read(count);
}

void WriteAccount(const QString& path, int records)
{
    QByteArray bytes = EncodeMoney(Money{});
    bytes.reserve(kClientHeaderBytes + qsizetype(records) * kRecordBytes);
    for (int i = 0; i < records; ++i) {
        bytes += *EncodeChargeRecord({QStringLiteral("Staff %1").arg(i % 50),
                                      Money::FromWhole(60), Money::FromUnits((i % 9000 + 1) * 100)});
    }
    WriteFile(path, bytes);
}

// Watches for the listing window turning modal, takes the time and checks the
// caret, then closes it.
class ModalWatch : public QObject {
public:
    Clock::time_point start;
    double milliseconds = 0;
    bool caretOnLastLine = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* lister = qobject_cast<Lister*>(watched);
        if (lister && event->type() == QEvent::Show && lister->isModal()) {
            milliseconds = MillisecondsSince(start);
            const QTextCursor caret = lister->Text1->textCursor();
            caretOnLastLine = caret.blockNumber() == lister->Text1->document()->blockCount() - 1;
            QMetaObject::invokeMethod(lister, &QWidget::close, Qt::QueuedConnection);
        }
        return false;
    }
};

double TimeHandler(qint16 index, ModalWatch& watch)
{
    watch.milliseconds = -1;
    watch.start = Clock::now();
    Itemize_MouseUp(index);
    if (watch.milliseconds < 0 || !watch.caretOnLastLine) {
        std::fprintf(stderr, "listing %d did not become modal with the caret on its last line\n",
                     index);
        std::exit(1);
    }
    return watch.milliseconds;
}

// The same files read with plain reads, the same lines, one setPlainText.
double TimeFloor(qint16 index, Edit& edit)
{
    const auto start = Clock::now();
    QString text;
    if (index == 0) {
        text = ListingHeading(Global::CurrentClient);
        const QByteArray bytes = ReadFile(Global::ClientsPath + Global::CurrentClient + ".dat");
        for (qsizetype at = kClientHeaderBytes; at + kRecordBytes <= bytes.size(); at += kRecordBytes) {
            text += ListingItemLine(QString::fromLatin1(bytes.constData() + at, kRecordNameBytes),
                                    DecodeMoney(bytes, int(at + kRecordNameBytes + kMoneyBytes)));
            text += QStringLiteral("\n");
        }
        text += ListingTotalLine(Global::CurrentClientBill);
    } else {
        const QStringList names = QDir(Global::ClientsPath).entryList(QDir::Files, QDir::NoSort);
        for (const QString& name : names) {
            text += ListingItemLine(name.chopped(4), DecodeMoney(ReadFile(Global::ClientsPath + name, 8)));
            text += QStringLiteral("\n");
        }
        text += ListingTotalLine(Global::TotalOutstanding);
    }
    Lister lister(&edit);
    lister.show();
    lister.Text1->setPlainText(text);
    lister.ShowEnd();
    const double milliseconds = MillisecondsSince(start);
    lister.close();
    return milliseconds;
}

struct Case {
    const char* label;
    qint16 index;
    QString client;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;

    QTemporaryDir dir;
    Global::DataPath = dir.path() + QStringLiteral("/");
    Global::ClientsPath = Global::DataPath + QStringLiteral("Clients/");
    Global::StaffPath = Global::DataPath + QStringLiteral("Staff/");
    QDir().mkpath(Global::ClientsPath);
    QDir().mkpath(Global::StaffPath);

    // The two accounts live in a folder of their own, so that the totals
    // listing reads exactly 10,000 clients.
    const QString accounts = Global::DataPath + QStringLiteral("Accounts/");
    QDir().mkpath(accounts);
    WriteAccount(accounts + QStringLiteral("Ten Thousand.dat"), 10000);
    WriteAccount(accounts + QStringLiteral("Hundred Thousand.dat"), 100000);
    for (int i = 0; i < 10000; ++i)
        WriteFile(Global::ClientsPath + QStringLiteral("Client %1.dat").arg(i, 5, 10, QChar('0')),
                  EncodeMoney(Money::FromUnits(qint64(i) * 100)));
    Global::TotalOutstanding = Money::FromUnits(4999500000);

    Edit edit;
    edit.show();
    ModalWatch watch;
    app.installEventFilter(&watch);

    const Case cases[] = {
        {"client listing, 10,000 records ", 0, QStringLiteral("Ten Thousand")},
        {"client listing, 100,000 records", 0, QStringLiteral("Hundred Thousand")},
        {"totals listing, 10,000 clients ", 2, QString()},
    };
    std::printf("%-34s %12s %12s %7s\n", "case (best of runs)", "handler ms", "floor ms", "ratio");
    double clientTimes[2] = {0, 0};
    int at = 0;
    for (const Case& c : cases) {
        const QString clientsPath = Global::ClientsPath;
        if (c.index == 0) {
            Global::ClientsPath = accounts;
            Global::CurrentClient = c.client;
        }
        double handler = std::numeric_limits<double>::max();
        double floor = std::numeric_limits<double>::max();
        for (int run = 0; run < runs; ++run) {
            floor = std::min(floor, TimeFloor(c.index, edit));
            handler = std::min(handler, TimeHandler(c.index, watch));
        }
        Global::ClientsPath = clientsPath;
        std::printf("%-34s %12.1f %12.1f %7.2f\n", c.label, handler, floor, handler / floor);
        if (c.index == 0)
            clientTimes[at++] = handler;
    }
    std::printf("100,000 records against 10,000: %.1fx the time\n", clientTimes[1] / clientTimes[0]);
    return 0;
}
