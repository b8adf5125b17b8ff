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

#include "bench_support.h"
#include "core/global.h"
#include "core/layouts.h"
#include "core/listing.h"
#include "app/edit.h"
#include "listings/itemize.h"
#include "listings/lister.h"

#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextBlock>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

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

double TimeHandler(qint16 index, Edit& edit, ModalWatch& watch)
{
    watch.milliseconds = -1;
    watch.start = Clock::now();
    Itemize(&edit, static_cast<ListingKind>(index), Global::Folders(),
            ListingState{Global::CurrentClient, Global::CurrentClientBill, Global::TotalOutstanding});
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

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;

    QTemporaryDir dir;
    const QString accounts = MakeListingOffice(dir.path() + QStringLiteral("/"));

    Edit edit;
    edit.show();
    ModalWatch watch;
    app.installEventFilter(&watch);

    RunListingCases(
        runs, "handler ms", accounts, [](const ListingCase&) {},
        [&](const ListingCase& c) { return TimeFloor(c.kind, edit); },
        [&](const ListingCase& c) { return TimeHandler(c.kind, edit, watch); });
    return 0;
}
