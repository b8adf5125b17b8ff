// How long an itemized listing takes from the Itemize handler's start until
// its window is shown modally with the caret on the last line, offscreen,
// beside the floor measured in the same run: the same files read with read(),
// the same text made in place by a formatter of a few lines, one setPlainText
// into a plain QPlainTextEdit before it is shown, caret to the end. The floor
// uses none of the program's listing code.
//
//   ./build/bench/listing_bench [runs]
//
// Cases: the client listing of accounts with 1,000, 10,000 and 100,000
// records (with how the time grows), and the totals listing of 10,000
// clients. Each figure is the median of `runs` (default 7) interleaved runs.

#include "app/edit.h"
#include "bench_support.h"
#include "core/values/global.h"
#include "listings/itemize.h"
#include "listings/lister.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextBlock>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>

namespace {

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

double TimeHandler(ListingKind kind, Edit& edit, ModalWatch& watch)
{
    watch.milliseconds = -1;
    watch.start = Clock::now();
    Itemize(&edit, kind, Global::Folders(),
            ListingState{Global::CurrentClient, Global::CurrentClientBill, Global::TotalOutstanding});
    if (watch.milliseconds < 0 || !watch.caretOnLastLine) {
        std::fprintf(stderr, "listing %d did not become modal with the caret on its last line\n",
                     int(kind));
        std::exit(1);
    }
    return watch.milliseconds;
}

// The floor's own formatter, straight into the text: the name in 50
// characters, the money text with its point in character 70, a line end.
// The box keeps each line as a block, so the floor writes LF, which it takes
// as it is.
void AppendItem(QString& text, QLatin1StringView name, std::int64_t units)
{
    char money[kPlainMoneyChars];
    const int length = PlainMoneyChars(units, money);
    const qsizetype point = static_cast<const char*>(std::memchr(money, '.', length)) - money;
    const QLatin1StringView shown = name.left(50);
    text += shown;
    text.resize(text.size() + 50 - shown.size() + 20 - (point + 1), QLatin1Char(' '));
    text += QLatin1StringView(money, length);
    text += QLatin1Char('\n');
}

void AppendTotalLine(QString& text, std::int64_t units)
{
    char money[kPlainMoneyChars];
    const int length = PlainMoneyChars(units, money);
    text.resize(text.size() + 72 - 7 - length, QLatin1Char(' '));
    text += QLatin1StringView("Total  ");
    text += QLatin1StringView(money, length);
}

// The fastest plain way to show the same text: the files read with read(),
// the text written in place into room set aside for it, one setPlainText into
// a plain box of the listing's size before it is shown (the lines fit, so it
// wraps none), shown, the caret at the end.
double TimeFloor(ListingKind kind, const QString& folder, const QString& client,
                 std::int64_t total)
{
    const auto start = Clock::now();
    QString text;
    if (kind == ListingKind::ClientCharges) {
        const QByteArray bytes = PlainRead(folder + client + QStringLiteral(".dat"));
        text.reserve(bytes.size() / 66 * 71 + 200);
        text += client;
        text += QLatin1StringView("\n\n");
        for (qsizetype at = 8; at + 66 <= bytes.size(); at += 66)
            AppendItem(text, QLatin1StringView(bytes.constData() + at, 50),
                       PlainMoneyAt(bytes.constData() + at + 58));
    } else {
        // The folder's names in the order a listing shows them: letter case aside.
        std::vector<QByteArray> names;
        DIR* dir = ::opendir(QFile::encodeName(folder).constData());
        while (const dirent* entry = dir ? ::readdir(dir) : nullptr) {
            if (entry->d_name[0] != '.')
                names.emplace_back(entry->d_name);
        }
        if (dir)
            ::closedir(dir);
        std::sort(names.begin(), names.end(), [](const QByteArray& a, const QByteArray& b) {
            return qstricmp(a.constData(), b.constData()) < 0;
        });
        text.reserve(static_cast<qsizetype>(names.size()) * 71 + 200);
        for (const QByteArray& name : names) {
            const QByteArray amount = PlainRead(folder + QLatin1StringView(name));
            AppendItem(text, QLatin1StringView(name).chopped(4),
                       amount.size() >= 8 ? PlainMoneyAt(amount.constData()) : 0);
        }
    }
    AppendTotalLine(text, total);
    QPlainTextEdit box;
    box.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    box.resize(632, 334);
    box.setPlainText(text);
    box.moveCursor(QTextCursor::End);
    box.show();
    box.ensureCursorVisible();
    return MillisecondsSince(start);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;

    QTemporaryDir dir;
    const QString accounts = MakeListingOffice(dir.path() + QStringLiteral("/"));
    const QString clients = Global::ClientsPath;

    Edit edit;
    edit.show();
    ModalWatch watch;
    app.installEventFilter(&watch);

    std::printf("client listing, medians of %d interleaved runs\n", runs);
    std::vector<SizedFigure> rows;
    for (const int records : kAccountSizes) {
        Global::ClientsPath = accounts;
        Global::CurrentClient = AccountName(records);
        Global::CurrentClientBill = Money::FromUnits(123456789);
        std::vector<double> program, floor;
        for (int run = 0; run < runs; ++run) {
            floor.push_back(TimeFloor(ListingKind::ClientCharges, accounts, Global::CurrentClient,
                                      Global::CurrentClientBill.units));
            program.push_back(TimeHandler(ListingKind::ClientCharges, edit, watch));
        }
        rows.push_back({records, Median(program), Median(floor)});
    }
    PrintGrowth("records", rows);

    Global::ClientsPath = clients;
    std::vector<double> program, floor;
    for (int run = 0; run < runs; ++run) {
        floor.push_back(TimeFloor(ListingKind::ClientTotals, clients, QString(),
                                  Global::TotalOutstanding.units));
        program.push_back(TimeHandler(ListingKind::ClientTotals, edit, watch));
    }
    std::printf("totals listing, 10,000 clients: program %.1f ms, floor %.1f ms, %.2fx\n",
                Median(program), Median(floor), Median(program) / Median(floor));
    return 0;
}
