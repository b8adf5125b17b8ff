// The listing window driven through the real Itemize buttons: its layout, the
// three listings in the box, where the caret and the view stand when it turns
// modal, its key filter, and FileList through opening and every way of closing.

#include "listings_fixture.h"

#include "accounts/client_panel.h"
#include "app/edit.h"
#include "billing/time_entry_panel.h"
#include "core/disk/data_file.h"
#include "core/reading/listing.h"
#include "core/values/global.h"
#include "listings/lister.h"
#include "support/test_registry.h"
#include "widgets/release_button.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFontInfo>
#include <QInputMethodEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QWindow>
#include <QtTest>

namespace {

// Padding for the expected listings, which put the amounts at the right of a 72-character line.
QString Blanks(int count)
{
    return QString(count, QLatin1Char(' '));
}

// The box keeps one block per listing line.
QString BoxTextOf(const QString& listing)
{
    // Each CRLF becomes one newline, so "A\r\nB" gives "A\nB". A trailing CRLF leaves a trailing
    // newline, which is an empty last block in the box.
    return QString(listing).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

void SelectClient(ListingsFixture& f, const QString& name, qint64 billCents)
{
    // The current client and bill are set before SetClientPanel(0) runs, so that call already sees
    // them. With billCents 5750, the bill is 57.50, the total the client charges row expects.
    Global::CurrentClient = name;
    Global::CurrentClientBill = Cents(billCents);
    f.edit->ClientFrame->SetClientPanel(0);
}

struct CaretState {
    // Each field starts at -1, so a state that was never filled in cannot pass for block 0, column
    // 0.
    int block = -1;
    int column = -1;
    int blocks = 0;
    bool endInView = false;
    bool textHasFocus = false;
};

CaretState CaretOf(Lister* lister)
{
    QPlainTextEdit* box = lister->Text1;
    const QTextCursor caret = box->textCursor();
    CaretState state;
    state.block = caret.blockNumber();
    state.column = caret.positionInBlock();
    state.blocks = box->document()->blockCount();
    const QScrollBar* bar = box->verticalScrollBar();
    // True only when the scroll bar is at its bottom and the caret's rectangle also lies inside
    // the viewport.
    state.endInView = bar->value() == bar->maximum()
                   && box->viewport()->rect().contains(box->cursorRect());
    // Compares against the lister's focus widget rather than the application's, so the result does
    // not depend on which window is active.
    state.textHasFocus = lister->focusWidget() == box;
    return state;
}

// The widgets that Tab reaches, from `first` round to it again.
QWidgetList TabOrder(QWidget* first)
{
    // `first` is included whatever its focus policy. The walk stops when the chain comes back to
    // it, and it skips widgets of other windows and those that Tab cannot reach.
    QWidgetList order{first};
    for (QWidget* w = first->nextInFocusChain(); w != first; w = w->nextInFocusChain()) {
        if (w->window() == first->window() && (w->focusPolicy() & Qt::TabFocus))
            order.append(w);
    }
    return order;
}

} // namespace

class ListerTest : public QObject {
    Q_OBJECT
private slots:
    void totalsPanelButtons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<QString>("caption");
        // Places are given in twips and converted, so the comparison is in pixels.
        QTest::newRow("Itemize(2)") << "Itemize2" << PixelsOfTwips(108, 972, 1776, 300) << "Itemize";
        QTest::newRow("ReCalc") << "ReCalc" << PixelsOfTwips(108, 1440, 1776, 300) << "Recalculate";
    }
    void totalsPanelButtons()
    {
        QFETCH(QString, name);
        QFETCH(QRect, place);
        QFETCH(QString, caption);
        ListingsFixture f;
        // The button is looked up by object name under TotalFrame. The QVERIFY below stops the
        // test if either lookup fails.
        auto* button = f.edit->findChild<QWidget*>("TotalFrame")->findChild<ReleaseButton*>(name);
        QVERIFY(button);
        QCOMPARE(button->geometry(), place);
        QCOMPARE(button->text(), caption);
        QVERIFY(button->isEnabled());
    }

    void windowLayout()
    {
        ListingsFixture f;
        QVERIFY(f.WithListing(1, [&f](Lister* lister) {
            QCOMPARE(lister->windowTitle(), QStringLiteral(" Tarvo Quillet"));
            QCOMPARE(lister->size(), PixelsOfTwips(0, 0, 9480, 5016).size());
            // Equal minimum and maximum sizes mean the window cannot be resized.
            QCOMPARE(lister->minimumSize(), lister->maximumSize());
            const Qt::WindowFlags flags = lister->windowFlags();
            QVERIFY(flags & Qt::WindowCloseButtonHint);
            QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
            QVERIFY(!lister->windowIcon().isNull());
            QCOMPARE(lister->Text1->geometry(), PixelsOfTwips(72, 72, 9300, 4476));
            QCOMPARE(lister->Print->geometry(), PixelsOfTwips(72, 4644, 1920, 300));
            QCOMPARE(lister->Print->text(), QStringLiteral("Print"));
            QCOMPARE(lister->Close->geometry(), PixelsOfTwips(7488, 4644, 1920, 300));
            QCOMPARE(lister->Close->text(), QStringLiteral("Close"));
            QCOMPARE(lister->Holdfocus->geometry(), PixelsOfTwips(2196, 5796, 300, 192));
            // Holdfocus starts at 5796 twips, below the window's 5016-twip height, so it lies
            // outside the visible area while still being last in the tab order.
            QVERIFY(lister->Holdfocus->geometry().top() >= lister->height());
            QCOMPARE(TabOrder(lister->Text1), (QWidgetList{lister->Text1, lister->Print, lister->Close,
                                                           lister->Holdfocus}));
            QVERIFY(!lister->Text1->isReadOnly());
            QCOMPARE(lister->Text1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
            QCOMPARE(lister->pos(), f.edit->pos());

            // A 72-character line fits beside the scroll bar in a fixed-pitch font.
            const QFont font = lister->Text1->font();
            QVERIFY(QFontInfo(font).fixedPitch());
            // The room for text is the viewport width less the document margin on each side.
            const qreal room = lister->Text1->viewport()->width()
                             - 2 * lister->Text1->document()->documentMargin();
            // A line built with kMoneyMax must fit in that room without wrapping.
            QVERIFY(QFontMetricsF(font).horizontalAdvance(ListingItemLine("W", kMoneyMax)) <= room);
            QVERIFY(font.pointSizeF() <= 10.8);
        }));
    }

    // A theme may give a proportional font as the system's fixed one (qt6ct
    // with only a colour scheme chosen does): the listing still lines up. The
    // layout check runs again in a process whose font set-up maps monospace
    // to a proportional font.
    void windowLayoutUnderAProportionalFixedFont()
    {
        QTemporaryDir dir;
        const QString config = dir.filePath(QStringLiteral("fonts.conf"));
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The config replaces the family monospace with sans-serif under a strong binding, then
        // includes the system config so other fonts stay available. With ignore_missing, the file
        // still loads if that system config is absent.
        file.write("<?xml version=\"1.0\"?>\n"
                   "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                   "<fontconfig>\n"
                   "  <match target=\"pattern\">\n"
                   "    <test name=\"family\"><string>monospace</string></test>\n"
                   "    <edit name=\"family\" mode=\"assign_replace\" binding=\"strong\">"
                   "<string>sans-serif</string></edit>\n"
                   "  </match>\n"
                   "  <include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n"
                   "</fontconfig>\n");
        file.close();

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("FONTCONFIG_FILE"), config);
        // The offscreen platform lets the child build its windows without a display.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // Reruns this same test binary, limited to ListerTest::windowLayout, under the altered
        // font set-up.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("ListerTest"), QStringLiteral("windowLayout")});
        QVERIFY(child.waitForFinished(60000));
        const QByteArray out = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, out.constData());
        // The PASS line shows that windowLayout itself ran and passed, which a zero exit code
        // alone would not show.
        QVERIFY2(out.contains("PASS   : ListerTest::windowLayout()"), out.constData());
    }

    // The worked examples, read from the folders in folder order (letter case
    // ignored), so that J Brown comes before Office and Acme Ltd before Smith
    // Hardware; the box holds the listing with one line per block.
    void threeListingsInTheBox_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("listing");
        QTest::addColumn<QStringList>("fileList");
        // Each line is 72 characters. For example, "Office" (6) plus 61 blanks plus "45.00" (5)
        // makes 72, and 60 blanks plus "Total  57.50" (12) makes 72.
        QTest::newRow("client charges")
            << 0
            << QStringLiteral("Smith Hardware\r\n\r\n") + "Office" + Blanks(61) + "45.00\r\n" + "J Brown"
                   + Blanks(60) + "12.50\r\n" + Blanks(60) + "Total  57.50"
            << QStringList{QString(), "Left.dat"};
        // The trailing CRLF leaves an empty third block. FileList holds an empty first entry, then
        // one name per file read.
        QTest::newRow("charge rates")
            << 1
            << QStringLiteral("J Brown") + Blanks(60) + "35.50\r\n" + "Office" + Blanks(61) + "60.00\r\n"
            << QStringList{QString(), "J Brown.dat", "Office.dat"};
        // Amounts are right-aligned to column 72. "Acme Ltd" (8) plus 57 blanks plus "1234.50" (7)
        // makes 72.
        QTest::newRow("client totals")
            << 2
            << QStringLiteral("Acme Ltd") + Blanks(57) + "1234.50\r\n" + "Smith Hardware" + Blanks(53)
                   + "57.50\r\n" + Blanks(58) + "Total  1292.00"
            << QStringList{QString(), "Acme Ltd.dat", "Smith Hardware.dat"};
    }
    void threeListingsInTheBox()
    {
        QFETCH(int, index);
        QFETCH(QString, listing);
        QFETCH(QStringList, fileList);
        ListingsFixture f;
        WriteWorkedExampleFiles(f.home);
        // 129200 cents is the 1292.00 total expected in the client totals row.
        Global::TotalOutstanding = Cents(129200);
        SelectClient(f, "Smith Hardware", 5750);
        // A client listing leaves FileList as it finds it.
        if (index == 0)
            Global::FileList = fileList;
        QString box;
        // The lambda runs while the listing is up. What it reads is kept in `box` for the
        // comparison after the window has closed.
        QVERIFY(f.WithListing(index, [&](Lister* lister) {
            box = lister->Text1->toPlainText();
            QCOMPARE(Global::FileList, fileList);
            QCOMPARE(Global::ListKind, static_cast<ListingKind>(index));
        }));
        QCOMPARE(box, BoxTextOf(listing));
        // After closing, FileList is back to a single empty entry. ListKind keeps the last
        // listing's kind, and focus returns to InHrs on the main window.
        QCOMPARE(Global::FileList, QStringList{QString()});
        QCOMPARE(Global::ListKind, static_cast<ListingKind>(index));
        // The test requires that the file slot used while reading is closed again.
        QVERIFY(!Slot(1).IsOpen());
        QCOMPARE(f.edit->focusWidget(), f.edit->Picture1->InHrs);
    }

    // The caret stands on the last line and the end is in view once the window
    // is modal, for short and long listings and for the odd empty ones.
    void caretOnTheLastLineWhenModal_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("lines");
        // A client listing has the records plus 3 lines, so 300 records give 303 blocks with the
        // caret in block 302. The staff and client-totals listings have items plus one line.
        QTest::newRow("client without records") << 0 << 0 << 3;
        QTest::newRow("client with 300 records") << 0 << 300 << 303;
        QTest::newRow("empty staff folder") << 1 << 0 << 1;
        QTest::newRow("40 rates, last line empty") << 1 << 40 << 41;
        QTest::newRow("empty clients folder") << 2 << 0 << 1;
        QTest::newRow("60 clients") << 2 << 60 << 61;
    }
    void caretOnTheLastLineWhenModal()
    {
        QFETCH(int, index);
        QFETCH(int, items);
        QFETCH(int, lines);
        ListingsFixture f;
        if (index == 0) {
            QList<std::pair<QString, qint64>> charges;
            for (int i = 0; i < items; ++i)
                charges.append({QStringLiteral("Staff %1").arg(i), i});
            WriteFileBytes(f.home.ClientsPath() + "Acme.dat", AccountBytes(0, charges));
            SelectClient(f, "Acme", 0);
        } else {
            const QString folder = index == 1 ? f.home.StaffPath() : f.home.ClientsPath();
            for (int i = 0; i < items; ++i)
                WriteFileBytes(folder + QStringLiteral("Name %1.dat").arg(i, 3, 10, QChar('0')), MoneyBytes(i));
        }
        CaretState state;
        QString box;
        QVERIFY(f.WithListing(index, [&](Lister* lister) {
            state = CaretOf(lister);
            box = lister->Text1->toPlainText();
        }));
        QCOMPARE(state.blocks, lines);
        QCOMPARE(state.block, lines - 1);
        // The caret sits at the start of the last block, whether that block is empty or holds the
        // total line.
        QCOMPARE(state.column, 0);
        QVERIFY(state.endInView);
        QVERIFY(state.textHasFocus);
        if (index == 1 && items == 0)
            QVERIFY(box.isEmpty());
        if (index == 2 && items == 0)
            QCOMPARE(box, Blanks(61) + "Total  0.00");
    }

    void closingEmptiesFileList_data()
    {
        QTest::addColumn<QString>("how");
        // The three ways are a click on Close, QWidget::close, and closing the window handle as
        // the window system would.
        QTest::newRow("Close") << "Close";
        QTest::newRow("close box") << "close box";
        QTest::newRow("system close") << "system close";
    }
    void closingEmptiesFileList()
    {
        QFETCH(QString, how);
        ListingsFixture f;
        WriteWorkedExampleFiles(f.home);
        bool closed = false;
        QVERIFY(f.WithListing(2, [&](Lister* lister) {
            // The worked examples have two client files, so FileList holds its empty first entry
            // and two names.
            QCOMPARE(Global::FileList.size(), 3);
            if (how == "Close")
                QTest::mouseClick(lister->Close, Qt::LeftButton);
            else if (how == "close box")
                lister->close();
            else
                lister->windowHandle()->close();
            // Read inside the lambda, while the lister still exists.
            closed = !lister->isVisible();
        }));
        QVERIFY(closed);
        QCOMPARE(Global::FileList, QStringList{QString()});
        // Closing keeps the kind of the listing just shown.
        QCOMPARE(Global::ListKind, ListingKind::ClientTotals);
    }

    // Any mouse button opens a listing; the keyboard never does.
    void openedByAnyMouseButtonOnly_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("button");
        QTest::newRow("Itemize(0) right") << 0 << int(Qt::RightButton);
        QTest::newRow("Itemize(1) right") << 1 << int(Qt::RightButton);
        QTest::newRow("Itemize(2) right") << 2 << int(Qt::RightButton);
        QTest::newRow("Itemize(2) middle") << 2 << int(Qt::MiddleButton);
    }
    void openedByAnyMouseButtonOnly()
    {
        QFETCH(int, index);
        QFETCH(int, button);
        ListingsFixture f;
        WriteWorkedExampleFiles(f.home);
        SelectClient(f, "Smith Hardware", 5750);
        // The lambda is empty: only the opening is checked, with the given button.
        QVERIFY(f.WithListing(index, [](Lister*) {}, static_cast<Qt::MouseButton>(button)));

        for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
            bool opened = false;
            // If a modal does appear, the handler records it and closes it, so the loop goes on to
            // the next key.
            AnswerNextModal([&opened](QWidget* modal) {
                opened = true;
                modal->close();
            }, 200);
            QWidget* itemize = f.ItemizeButton(index);
            // Focus is put on the button so the key press reaches it as a real key would.
            itemize->setFocus();
            QTest::keyClick(itemize, key);
            // The wait gives a modal that a key might open time to appear before the check.
            QTest::qWait(250);
            QVERIFY2(!opened, qPrintable(QKeySequence(key).toString()));
        }
    }

    // Only Up and Down act in the box; no key changes its text or its caret.
    void keyFilter_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        // The text column is what the key event carries: control characters for Ctrl combinations
        // (Ctrl+V carries "\x16") and "\x1b" for Escape.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("selected");
        QTest::newRow("Delete") << int(Qt::Key_Delete) << 0 << "" << false;
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << 0 << "\b" << false;
        QTest::newRow("Enter") << int(Qt::Key_Return) << 0 << "\r" << false;
        QTest::newRow("Home") << int(Qt::Key_Home) << 0 << "" << false;
        QTest::newRow("End") << int(Qt::Key_End) << 0 << "" << false;
        QTest::newRow("Page Up") << int(Qt::Key_PageUp) << 0 << "" << false;
        QTest::newRow("Page Down") << int(Qt::Key_PageDown) << 0 << "" << false;
        QTest::newRow("Left") << int(Qt::Key_Left) << 0 << "" << false;
        QTest::newRow("Right") << int(Qt::Key_Right) << 0 << "" << false;
        QTest::newRow("letter") << int(Qt::Key_A) << 0 << "a" << false;
        QTest::newRow("Space") << int(Qt::Key_Space) << 0 << " " << false;
        QTest::newRow("Ctrl+V") << int(Qt::Key_V) << int(Qt::ControlModifier) << "\x16" << false;
        QTest::newRow("Shift+Insert") << int(Qt::Key_Insert) << int(Qt::ShiftModifier) << "" << false;
        QTest::newRow("Ctrl+A") << int(Qt::Key_A) << int(Qt::ControlModifier) << "\x01" << false;
        QTest::newRow("Ctrl+End") << int(Qt::Key_End) << int(Qt::ControlModifier) << "" << false;
        QTest::newRow("Ctrl+X on a selection") << int(Qt::Key_X) << int(Qt::ControlModifier) << "\x18"
                                               << true;
        QTest::newRow("Delete on a selection") << int(Qt::Key_Delete) << 0 << "" << true;
        QTest::newRow("letter on a selection") << int(Qt::Key_B) << 0 << "b" << true;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << 0 << "\x1b" << false;
    }
    void keyFilter()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(bool, selected);
        ListingsFixture f;
        WriteWorkedExampleFiles(f.home);
        QApplication::clipboard()->setText(QStringLiteral("pasted"));
        QVERIFY(f.WithListing(2, [&](Lister* lister) {
            QPlainTextEdit* box = lister->Text1;
            const QString before = box->toPlainText();
            // From the middle line, so that every moving key could move.
            QTextCursor caret = box->textCursor();
            // Column 3 of block 1, the middle of the three client-totals lines, so keys such as
            // Up, Down, Home and End each have somewhere to go.
            caret.setPosition(box->document()->findBlockByNumber(1).position() + 3);
            if (selected)
                caret.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, 4);
            box->setTextCursor(caret);
            const int position = box->textCursor().position();
            const int anchor = box->textCursor().anchor();

            const auto mods = static_cast<Qt::KeyboardModifiers>(modifiers);
            // The events are built by hand so they carry exactly the listed text and go straight
            // to the box, whatever has focus.
            QKeyEvent press(QEvent::KeyPress, key, mods, text);
            QApplication::sendEvent(box, &press);
            QKeyEvent release(QEvent::KeyRelease, key, mods, text);
            QApplication::sendEvent(box, &release);

            QCOMPARE(box->toPlainText(), before);
            QCOMPARE(box->textCursor().position(), position);
            QCOMPARE(box->textCursor().anchor(), anchor);
            // Escape included, no key closes the window.
            QVERIFY(lister->isVisible());
        }));
    }

    void upAndDownMoveTheCaret()
    {
        ListingsFixture f;
        WriteWorkedExampleFiles(f.home);
        QVERIFY(f.WithListing(2, [](Lister* lister) {
            QPlainTextEdit* box = lister->Text1;
            const QString before = box->toPlainText();
            // Of the three client-totals lines, the caret starts on the last one.
            QCOMPARE(box->textCursor().blockNumber(), 2);
            QTest::keyClick(box, Qt::Key_Up);
            QCOMPARE(box->textCursor().blockNumber(), 1);
            QTest::keyClick(box, Qt::Key_Up);
            // A second Up at the top line leaves the caret on block 0. It does not wrap.
            QTest::keyClick(box, Qt::Key_Up);
            QCOMPARE(box->textCursor().blockNumber(), 0);
            QTest::keyClick(box, Qt::Key_Down);
            QCOMPARE(box->textCursor().blockNumber(), 1);
            QCOMPARE(box->toPlainText(), before);

            // Composed text reaches the box without a key press; it is kept out too.
            QInputMethodEvent compose;
            compose.setCommitString(QStringLiteral("x"));
            QApplication::sendEvent(box, &compose);
            QCOMPARE(box->toPlainText(), before);
        }));
    }

    // The mouse works as in any text box: dragging selects, the scroll bar
    // moves the view, the right button opens the edit menu, and what the menu
    // does is not undone (a box emptied through it stays empty).
    void mouseAndEditMenuStillWork()
    {
        ListingsFixture f;
        // With 60 clients, the listing is taller than the view, so there is a scroll bar to move.
        for (int i = 0; i < 60; ++i)
            WriteFileBytes(f.home.ClientsPath() + QStringLiteral("Client %1.dat").arg(i, 2, 10, QChar('0')),
                           MoneyBytes(i));
        QApplication::clipboard()->setText(QStringLiteral("pasted"));
        QVERIFY(f.WithListing(2, [](Lister* lister) {
            QPlainTextEdit* box = lister->Text1;
            QWidget* view = box->viewport();
            const QString before = box->toPlainText();

            QScrollBar* bar = box->verticalScrollBar();
            // The view starts at the end, so the top row is not block 0 until the bar is moved.
            QVERIFY(box->cursorForPosition(QPoint(0, 0)).blockNumber() > 0);
            bar->setValue(bar->minimum());
            QCOMPARE(box->cursorForPosition(QPoint(0, 0)).blockNumber(), 0);
            // This is the caret rectangle at the very start of the document. Dragging 80 pixels
            // right from its centre selects from the first line.
            const QRect first = box->cursorRect(QTextCursor(box->document()));
            QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, first.center());
            QTest::mouseMove(view, first.center() + QPoint(80, 0));
            QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, first.center() + QPoint(80, 0));
            QVERIFY(box->textCursor().hasSelection());
            QVERIFY(box->textCursor().selectedText().startsWith(QStringLiteral("Client 00")));

            // Text is never dragged about in the box: a press inside the
            // selection drops it, so that a drag from there selects anew;
            // nothing may be dropped into the box either.
            const QPoint inside = first.center() + QPoint(40, 0);
            // A press inside the selection clears it, instead of starting a text drag.
            QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, inside);
            QVERIFY(!box->textCursor().hasSelection());
            QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, inside);
            QCOMPARE(box->toPlainText(), before);
            QVERIFY(!box->acceptDrops() && !view->acceptDrops());
            // A Shift-click extends from the caret, so a selection exists again.
            QTest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, first.center());
            QVERIFY(box->textCursor().hasSelection());

            // The event is sent to the viewport, as a right click there would send it. The menu
            // that opens is the active popup.
            QContextMenuEvent context(QContextMenuEvent::Mouse, first.center(),
                                      view->mapToGlobal(first.center()));
            QApplication::sendEvent(view, &context);
            QStringList menu;
            auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(popup);
            for (const QAction* action : popup->actions()) {
                if (action->isEnabled() && !action->isSeparator())
                    menu.append(action->text().remove('&').section('\t', 0, 0));
            }
            popup->close();
            QVERIFY2(menu.contains("Cut") && menu.contains("Paste") && menu.contains("Select All"),
                     qPrintable(menu.join(", ")));
            QCOMPARE(box->toPlainText(), before);

            box->selectAll();
            // The widget's own cut slot empties the box, and the clipboard then holds all of the
            // text.
            box->cut();
            QVERIFY(box->toPlainText().isEmpty());
            QCOMPARE(QApplication::clipboard()->text(), before);
            // After Ctrl+Z, the box is still empty: the menu's edit is not undone.
            QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
            QVERIFY(box->toPlainText().isEmpty());
        }));
    }

    // To a screen reader the listing is read-only text, although the box is
    // not read-only as a widget: its text, caret and selection can be read,
    // the caret and the selection moved, and nothing offers to change the text.
    void readOnlyToAScreenReader()
    {
        ListingsFixture f;
        WriteWorkedExampleFiles(f.home);
        QVERIFY(f.WithListing(2, [](Lister* lister) {
            QPlainTextEdit* box = lister->Text1;
            const QString before = box->toPlainText();
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(box);
            QVERIFY(face);
            QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Listing"));
            QCOMPARE(face->text(QAccessible::Value), before);
            const QAccessible::State state = face->state();
            // The accessible state says read-only and not editable, even though the widget is not
            // read-only.
            QVERIFY(!state.editable);
            QVERIFY(state.readOnly);
            QVERIFY(state.selectableText);
            QVERIFY(state.multiLine);
            QVERIFY(!face->editableTextInterface());

            QAccessibleTextInterface* text = face->textInterface();
            QVERIFY(text);
            QCOMPARE(text->characterCount(), int(before.size()));
            QCOMPARE(text->text(0, text->characterCount()), before);
            QCOMPARE(text->cursorPosition(), box->textCursor().position());
            // Selection number 0 covers offsets 0 to 6, and the box's own cursor must show the
            // same six characters.
            text->setSelection(0, 0, 6);
            QCOMPARE(box->textCursor().selectedText(), before.left(6));
            int start = -1;
            int end = -1;
            text->selection(0, &start, &end);
            QCOMPARE(std::pair(start, end), std::pair(0, 6));
            text->setCursorPosition(3);
            QCOMPARE(box->textCursor().position(), 3);
            QCOMPARE(text->selectionCount(), 0);
            // The centre of character 3's rectangle maps back to offset 3, so positions and
            // offsets agree.
            QCOMPARE(text->offsetAtPoint(text->characterRect(3).center()), 3);
            QCOMPARE(box->toPlainText(), before);
        }));
    }

    // An account file that cannot be opened stops the listing with a message
    // naming it; the window does not stay open and nothing stays open.
    void unreadableAccountStopsTheListing()
    {
        ListingsFixture f;
        // A folder where the account file should be: there, but not readable.
        QVERIFY(QDir().mkpath(f.home.ClientsPath() + "Acme.dat"));
        SelectClient(f, "Acme", 0);
        SeenMessage seen;
        AcceptNextMessage(&seen);
        PressRelease(f.ItemizeButton(0));
        // Exactly one message is shown, and it names the account file's full path.
        QCOMPARE(seen.count, 1);
        QVERIFY(seen.text.contains(f.home.ClientsPath() + "Acme.dat"));
        // No modal is left up, no Lister child remains, and the slot is closed.
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(f.edit->findChildren<Lister*>().isEmpty());
        QVERIFY(!Slot(1).IsOpen());
    }
};

FENDREL_TEST(ListerTest)

#include "lister_test.moc"
