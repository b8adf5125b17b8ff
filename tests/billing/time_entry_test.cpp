// The time-entry panel as a person uses it: typing into the time boxes,
// posting with Save or Enter, choosing with the Select buttons and the arrow
// keys, and the files, totals and labels after each posting.

#include "accounts/client_panel.h"
#include "accounts/staff_panel.h"
#include "app/edit.h"
#include "app/totals_panel.h"
#include "billing/time_entry_panel.h"
#include "core/disk/data_file.h"
#include "core/values/global.h"
#include "core/values/layouts.h"
#include "platform/sound.h"
#include "widgets/release_button.h"

#include "support/file_layouts.h"
#include "support/test_registry.h"
#include "support/ui_helpers.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Builds the bytes that one posted charge adds to a client file, as EncodeChargeRecord lays them
// out. It takes the staff name, the minutes passed through Money::FromWhole, and the charge in
// cents.
QByteArray RecordBytes(const QString& name, qint64 minutes, qint64 amountCents)
{
    return *EncodeChargeRecord({name, Money::FromWhole(minutes), Cents(amountCents)});
}

// Counts the sound cues given while it lives.
struct CueCounter {
    // Number of Ping cues heard.
    int pings = 0;
    // Number of cues other than Ping; refused keys and refused text add to this one.
    int asterisks = 0;
    CueCounter()
    {
        // The observer captures this, so each cue raises exactly one of the two counters.
        SetSoundObserver([this](SoundCue cue) { ++(cue == SoundCue::Ping ? pings : asterisks); });
    }
    // Clearing the observer keeps it from writing into a counter that no longer exists. Counting
    // starts at construction, so cues given before then are not seen.
    ~CueCounter() { SetSoundObserver({}); }
};

// What the modal windows that opened showed: a message's text, or a pick
// list's object name.
struct SeenModals {
    // Message texts and pick-list object names, in the order the windows opened.
    QStringList seen;
    // One window title per window, kept in step with seen.
    QStringList titles;
    // Icons come from message boxes only, so this list is shorter than seen whenever a pick list
    // opened.
    QList<int> messageIcons;
};

// Answers a message box with OK and a pick list with Cancel, for as many
// modal windows as open one after the other.
void AnswerModals(std::shared_ptr<SeenModals> seen, int count, int timeoutMs = 5000)
{
    // A count of zero arms nothing, so no handler is left waiting for a window that never opens.
    if (count == 0)
        return;
    // Only the first window waits timeoutMs for its handler; the recursive calls below use the
    // default. The shared pointer copied into the lambda keeps the record alive after the caller's
    // scope has moved on.
    AnswerNextModal([seen, count](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            seen->seen << box->text();
            seen->titles << box->windowTitle();
            seen->messageIcons << box->icon();
            // The next answer is armed before this box is closed. A window the code opens as soon
            // as this one returns is then already covered.
            AnswerModals(seen, count - 1);
            box->button(QMessageBox::Ok)->click();
            return;
        }
        // Anything that is not a message box is taken for a pick list and recorded by its object
        // name, with no icon.
        seen->seen << modal->objectName();
        seen->titles << modal->windowTitle();
        AnswerModals(seen, count - 1);
        // Cancel is clicked when the window has a child named CancelBtn; otherwise the window is
        // simply closed.
        if (auto* cancel = modal->findChild<QPushButton*>(QStringLiteral("CancelBtn")))
            cancel->click();
        else
            modal->close();
    }, timeoutMs);
}

} // namespace

// Drives the time-entry panel inside a fresh Edit window for each test function, through real key
// and mouse events. After each posting it checks the client file, the total file, the globals and
// the labels.
class TimeEntryTest : public QObject {
    Q_OBJECT
private:
    // Owns the temporary data home for one test function; it is reset last in cleanup.
    std::unique_ptr<TempDataHome> home;
    // The window under test; panel points into it and is set to null before the window is
    // destroyed.
    std::unique_ptr<Edit> edit;
    TimeEntryPanel* panel = nullptr;

    // Path of a client's file under Global::ClientsPath; the name defaults to Acme.
    QString ClientFile(const QString& name = QStringLiteral("Acme")) const
    {
        return Global::ClientsPath + name + QStringLiteral(".dat");
    }
    QString TotalFile() const { return Global::DataPath + QStringLiteral("Tot.dat"); }

    // Writes the total to Tot.dat, to Global::TotalOutstanding and to the total label, so all
    // three agree before the panel changes any of them.
    void SetTotal(qint64 cents)
    {
        WriteFileBytes(TotalFile(), EncodeMoney(Cents(cents)));
        Global::TotalOutstanding = Cents(cents);
        edit->TotalFrame->Total->setText(FormatMoney(Global::TotalOutstanding));
    }

    // A picked client and a picked staff member, as their pick lists leave them.
    void PickClient(const QString& name, const QByteArray& fileBytes)
    {
        // The file is written first, and the bill global is decoded from the same bytes, so the
        // global and the file header start out equal.
        WriteFileBytes(ClientFile(name), fileBytes);
        Global::CurrentClient = name;
        Global::CurrentClientBill = DecodeMoney(fileBytes);
        edit->ClientFrame->ClientNameBox->setText(name);
        edit->ClientFrame->SetClientPanel(0);
    }
    void PickStaff(const QString& name, qint64 rateCents)
    {
        // A staff file holds only the hourly rate.
        WriteFileBytes(Global::StaffPath + name + QStringLiteral(".dat"),
                       EncodeMoney(Cents(rateCents)));
        Global::CurrentStaff = name;
        Global::CurrentRate = Cents(rateCents);
        edit->StaffFrame->StaffNameBox->setText(name);
        edit->StaffFrame->SetStaffPanel(0);
    }

    // Clears both boxes and types one key at a time, so the panel's key filter sees each key. The
    // compares fail right here if a key was refused, before any posting.
    void Type(const QString& hours, const QString& minutes)
    {
        panel->InHrs->clear();
        panel->InMins->clear();
        QTest::keyClicks(panel->InHrs, hours);
        QTest::keyClicks(panel->InMins, minutes);
        QCOMPARE(panel->InHrs->text(), hours);
        QCOMPARE(panel->InMins->text(), minutes);
    }

private slots:
    // Each test function gets a new data home and window with the total at zero. Waiting for
    // activation lets key events and focus checks reach the window.
    void init()
    {
        home = std::make_unique<TempDataHome>();
        edit = std::make_unique<Edit>();
        panel = edit->Picture1;
        SetTotal(0);
        edit->show();
        edit->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(edit.get()));
    }
    // Teardown runs in reverse: the panel pointer is dropped first, then the window, then the data
    // home.
    void cleanup()
    {
        CloseAllSlots();
        panel = nullptr;
        edit.reset();
        home.reset();
    }

    // Each row gives an object name, the expected geometry in twips and the expected caption.
    // Names such as inStaffSelect are matched exactly as written.
    void controlsAtTheirPlaces_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("twips");
        QTest::addColumn<QString>("caption");
        QTest::newRow("Label6(0)") << "Label6_0" << QRect(72, 72, 1416, 264) << "Bill Client";
        QTest::newRow("InClient") << "InClient" << QRect(72, 360, 3972, 300) << "";
        QTest::newRow("InClientSelect") << "InClientSelect" << QRect(4104, 360, 984, 300) << "Select";
        QTest::newRow("InHrs") << "InHrs" << QRect(72, 756, 552, 300) << "";
        QTest::newRow("Label6(1)") << "Label6_1" << QRect(684, 864, 768, 264) << "Hours";
        QTest::newRow("InMins") << "InMins" << QRect(1332, 756, 552, 300) << "";
        QTest::newRow("Label6(2)") << "Label6_2" << QRect(1944, 864, 768, 264) << "Minutes";
        QTest::newRow("InSave") << "InSave" << QRect(4104, 684, 984, 696) << "Save";
        QTest::newRow("Label6(3)") << "Label6_3" << QRect(72, 1152, 1740, 264) << "For work by";
        QTest::newRow("InStaff") << "InStaff" << QRect(72, 1404, 3972, 300) << "";
        QTest::newRow("inStaffSelect") << "inStaffSelect" << QRect(4104, 1404, 984, 300) << "Select";
    }
    void controlsAtTheirPlaces()
    {
        QFETCH(QString, name);
        QFETCH(QRect, twips);
        QFETCH(QString, caption);
        // findChild searches all descendants of the panel, so nesting does not matter; a missing
        // name fails at the next check.
        auto* widget = panel->findChild<QWidget*>(name);
        QVERIFY(widget);
        // The twips rectangle is converted with PixelsOfTwips before it is compared.
        QCOMPARE(widget->geometry(), PixelsOfTwips(twips));
        QCOMPARE(ControlText(widget), caption);
    }

    void hoursBoxLeadsTheTabOrder()
    {
        // The box limits: four hour digits and two minute digits.
        QCOMPARE(panel->InHrs->maxLength(), 4);
        QCOMPARE(panel->InMins->maxLength(), 2);
        // The window's first tab stop follows the last one.
        QWidget* first = edit.get();
        // Walks the focus chain from the window until it comes back round. It stops at the first
        // widget that takes Tab focus, is visible within the window and is enabled. If none
        // qualifies, first ends as the window and the compare fails.
        while ((first = first->nextInFocusChain()) != edit.get()) {
            if (first->focusPolicy() & Qt::TabFocus && first->isVisibleTo(edit.get())
                && first->isEnabled())
                break;
        }
        QCOMPARE(first, panel->InHrs);
    }

    // rateCents is the staff rate per hour, and entry is hours × 60 + minutes. The charge is rate
    // × entry / 60, with any fraction of a cent cut off.
    void postings_data()
    {
        QTest::addColumn<qint64>("rateCents");
        QTest::addColumn<QString>("hours");
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<qint64>("entry"); // minutes
        QTest::addColumn<int>("times");
        QTest::addColumn<qint64>("chargeCents"); // of each posting
        // 7500 × 90 / 60 = 11250.
        QTest::newRow("75.00 for 1:30") << qint64(7500) << "1" << "30" << qint64(90) << 1 << qint64(11250);
        // 10000 × 1 / 60 = 166.67, cut to 166 rather than rounded to 167.
        QTest::newRow("100.00 for 1 minute is cut")
            << qint64(10000) << "" << "1" << qint64(1) << 1 << qint64(166);
        QTest::newRow("50.00 for 7 minutes") << qint64(5000) << "" << "7" << qint64(7) << 1 << qint64(583);
        QTest::newRow("hours only") << qint64(7500) << "2" << "" << qint64(120) << 1 << qint64(15000);
        QTest::newRow("minutes only") << qint64(7500) << "" << "45" << qint64(45) << 1 << qint64(5625);
        // Minutes over 59 are not refused but added: 60 + 75 = 135 minutes, and 6000 × 135 / 60 =
        // 13500.
        QTest::newRow("1 hour 75 minutes") << qint64(6000) << "1" << "75" << qint64(135) << 1 << qint64(13500);
        // 546 × 60 + 7 = 32767 minutes, and 6000 × 32767 / 60 = 3276700 cents.
        QTest::newRow("546:07") << qint64(6000) << "546" << "7" << qint64(32767) << 1 << qint64(3276700);
        QTest::newRow("600 hours") << qint64(7500) << "600" << "" << qint64(36000) << 1 << qint64(4500000);
        // The largest time the boxes can hold: 9999 × 60 + 99 = 600039 minutes, and 100 × 600039 /
        // 60 = 1000065 cents.
        QTest::newRow("9999:99") << qint64(100) << "9999" << "99" << qint64(600039) << 1 << qint64(1000065);
        // Two minutes at once would be 3.33.
        QTest::newRow("two postings each cut")
            << qint64(10000) << "" << "1" << qint64(1) << 2 << qint64(166);
    }
    void postings()
    {
        QFETCH(qint64, rateCents);
        QFETCH(QString, hours);
        QFETCH(QString, minutes);
        QFETCH(qint64, entry);
        QFETCH(int, times);
        QFETCH(qint64, chargeCents);
        CueCounter cues;
        // A total that already holds another client's amount shows that the posting is added to
        // the total, not written over it.
        SetTotal(1000); // another client's 10.00
        // The client starts with an 8-byte header and no records.
        PickClient(QStringLiteral("Acme"), QByteArray(8, '\0'));
        PickStaff(QStringLiteral("Design"), rateCents);

        QByteArray expected;
        // Each pass posts again, so with times = 2 the bill grows by one cut charge each time:
        // 166, then 332.
        for (int i = 1; i <= times; ++i) {
            Type(hours, minutes);
            PressRelease(panel->InSave);
            expected += RecordBytes(QStringLiteral("Design"), entry, chargeCents);
            // The header holds the running bill, followed by every record in posting order.
            QCOMPARE(FileBytes(ClientFile()), EncodeMoney(Cents(i * chargeCents)) + expected);
            QCOMPARE(FileBytes(TotalFile()), EncodeMoney(Cents(1000 + i * chargeCents)));
            QCOMPARE(Global::CurrentClientBill, Cents(i * chargeCents));
            QCOMPARE(Global::TotalOutstanding, Cents(1000 + i * chargeCents));
            QCOMPARE(edit->ClientFrame->ClientBill->text(), FormatMoney(Cents(i * chargeCents)));
            QCOMPARE(edit->TotalFrame->Total->text(), FormatMoney(Cents(1000 + i * chargeCents)));
            QCOMPARE(panel->InHrs->text(), QString());
            QCOMPARE(panel->InMins->text(), QString());
            // One Ping per posting and no other cue.
            QCOMPARE(cues.pings, i);
            QCOMPARE(cues.asterisks, 0);
            // After a posting the boxes are empty and the hours box has the focus, ready for the
            // next time.
            QVERIFY(panel->InHrs->hasFocus());
        }
        // Eight header bytes plus 66 bytes per record.
        QCOMPARE(FileBytes(ClientFile()).size(), 8 + 66 * times);
        // The selection stays for the next entry.
        QCOMPARE(panel->InClient->text(), QStringLiteral("Acme"));
        QCOMPARE(panel->InStaff->text(), QStringLiteral("Design"));
    }

    // The record as bytes: an 8-byte header, then the staff name padded with spaces to 50 bytes,
    // then two 8-byte fields. With a single posting, the header and the record's last field (the
    // charge) are the same bytes.
    void workedExampleBytes()
    {
        PickClient(QStringLiteral("Acme"), QByteArray(8, '\0'));
        PickStaff(QStringLiteral("Design"), 7500);
        Type(QStringLiteral("1"), QStringLiteral("30"));
        PressRelease(panel->InSave);
        QCOMPARE(FileBytes(ClientFile()),
                 QByteArray::fromHex("882A110000000000") + "Design" + QByteArray(44, ' ')
                     + QByteArray::fromHex("A0BB0D0000000000882A110000000000"));
    }

    // Each row lists, in order, the expected message text and then the pick list that follows it;
    // the texts keep their spaces.
    void missingSelection_data()
    {
        QTest::addColumn<bool>("client");
        QTest::addColumn<bool>("staff");
        QTest::addColumn<QStringList>("modals");
        QTest::newRow("no client")
            << false << true << QStringList{" Please select a Client. ", "ClientPicklist"};
        QTest::newRow("no staff") << true << false
                                  << QStringList{" Please select a Dept. or Staff Member. ",
                                                 "StaffPicklist"};
        // Only the client is asked for; the staff check comes at the next Save.
        QTest::newRow("neither")
            << false << false << QStringList{" Please select a Client. ", "ClientPicklist"};
    }
    void missingSelection()
    {
        QFETCH(bool, client);
        QFETCH(bool, staff);
        QFETCH(QStringList, modals);
        CueCounter cues;
        SetTotal(500);
        // The file header and the total both hold 5.00, so unchanged files show that nothing was
        // posted.
        PickClient(QStringLiteral("Acme"), EncodeMoney(Cents(500)));
        PickStaff(QStringLiteral("Design"), 7500);
        // Clearing a panel empties its label and keeps the shared selection.
        if (!client)
            edit->ClientFrame->SetClientPanel(1);
        if (!staff)
            edit->StaffFrame->SetStaffPanel(1);
        Type(QStringLiteral("1"), QStringLiteral("30"));

        // Exactly as many answers are armed as windows are expected: OK for the message, Cancel
        // for the pick list.
        auto seen = std::make_shared<SeenModals>();
        AnswerModals(seen, modals.size());
        PressRelease(panel->InSave);
        // QTRY waits because the windows are answered from the event loop.
        QTRY_COMPARE(seen->seen, modals);
        QCOMPARE(seen->titles.first(), QStringLiteral(" Tarvo Quillet"));
        // Only message boxes add icons, so this single entry shows that exactly one message box
        // opened, and it had no icon.
        QCOMPARE(seen->messageIcons, QList<int>{QMessageBox::NoIcon});
        QCOMPARE(FileBytes(ClientFile()), EncodeMoney(Cents(500)));
        QCOMPARE(FileBytes(TotalFile()), EncodeMoney(Cents(500)));
        // The typed time stays, so the user can Save again after choosing.
        QCOMPARE(panel->InHrs->text(), QStringLiteral("1"));
        QCOMPARE(panel->InMins->text(), QStringLiteral("30"));
        QCOMPARE(cues.pings, 0);
        // The offscreen platform activates no window once a modal one has
        // closed, so the window's focus widget is what can be checked.
        QCOMPARE(edit->focusWidget(), static_cast<QWidget*>(panel->InHrs));
    }

    void zeroTimeDoesNothing_data()
    {
        QTest::addColumn<QString>("hours");
        QTest::addColumn<QString>("minutes");
        QTest::newRow("empty boxes") << "" << "";
        QTest::newRow("zeros") << "0" << "0";
        QTest::newRow("more zeros") << "0000" << "00";
    }
    void zeroTimeDoesNothing()
    {
        QFETCH(QString, hours);
        QFETCH(QString, minutes);
        CueCounter cues;
        PickClient(QStringLiteral("Acme"), QByteArray(8, '\0'));
        PickStaff(QStringLiteral("Design"), 7500);
        Type(hours, minutes);
        auto seen = std::make_shared<SeenModals>();
        // An answer is armed with a short timeout, so a window that did open would be recorded and
        // closed rather than block. Waiting past the 300 ms shows that none opened.
        AnswerModals(seen, 1, 300);
        PressRelease(panel->InSave);
        QTest::qWait(400);
        QVERIFY(seen->seen.isEmpty());
        // Neither file changed from how init and the picks left it, and no cue of either kind
        // sounded.
        QCOMPARE(FileBytes(ClientFile()), QByteArray(8, '\0'));
        QCOMPARE(FileBytes(TotalFile()), QByteArray(8, '\0'));
        QCOMPARE(cues.pings + cues.asterisks, 0);
        // The boxes keep what was typed, zeros included.
        QCOMPARE(panel->InHrs->text(), hours);
        QCOMPARE(panel->InMins->text(), minutes);
    }

    void enterInEitherBoxPosts_data()
    {
        QTest::addColumn<QString>("box");
        QTest::newRow("hours box") << "InHrs";
        QTest::newRow("minutes box") << "InMins";
    }
    void enterInEitherBoxPosts()
    {
        QFETCH(QString, box);
        CueCounter cues;
        PickClient(QStringLiteral("Acme"), QByteArray(8, '\0'));
        PickStaff(QStringLiteral("Design"), 7500);
        Type(QStringLiteral("1"), QStringLiteral("30"));
        auto* target = panel->findChild<QLineEdit*>(box);
        // The spy counts returnPressed on the box itself.
        QSignalSpy returns(target, &QLineEdit::returnPressed);
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Return);
        // 8 header bytes plus one 66-byte record; 75.00 for 1:30 is 11250 cents.
        QCOMPARE(FileBytes(ClientFile()).size(), 74);
        QCOMPARE(Global::CurrentClientBill, Cents(11250));
        QCOMPARE(cues.pings, 1);
        QCOMPARE(returns.count(), 0); // the Enter never reached the box
        QCOMPARE(panel->InHrs->text(), QString());
        QCOMPARE(panel->InMins->text(), QString());
    }

    // text is put into the key event as given, so rows can send a key with or without typed
    // characters. asterisks is the number of refusal cues expected.
    void timeBoxKeys_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text"); // the key event's text
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("asterisks");
        const int none = Qt::NoModifier;
        const int ctrl = Qt::ControlModifier;
        QTest::newRow("digit") << "InHrs" << "1" << int(Qt::Key_7) << none << "7" << "17" << 0;
        // A zero is a digit and is taken even into an empty box.
        QTest::newRow("zero") << "InMins" << "" << int(Qt::Key_0) << none << "0" << "0" << 0;
        QTest::newRow("backspace")
            << "InHrs" << "12" << int(Qt::Key_Backspace) << none << "\b" << "1" << 0;
        // Letters, blanks, points, minus signs and characters such as superscript two are refused
        // with an asterisk and leave the text as it was.
        QTest::newRow("letter") << "InHrs" << "1" << int(Qt::Key_A) << none << "a" << "1" << 1;
        QTest::newRow("blank") << "InMins" << "1" << int(Qt::Key_Space) << none << " " << "1" << 1;
        QTest::newRow("point") << "InHrs" << "1" << int(Qt::Key_Period) << none << "." << "1" << 1;
        QTest::newRow("minus") << "InMins" << "" << int(Qt::Key_Minus) << none << "-" << "" << 1;
        QTest::newRow("superscript two")
            << "InHrs" << "" << int(Qt::Key_twosuperior) << none << "²" << "" << 1;
        // Ctrl+V types character 22: refused, so nothing is pasted.
        QTest::newRow("Ctrl+V") << "InHrs" << "" << int(Qt::Key_V) << ctrl << "\x16" << "" << 1;
        // Ctrl+V is refused with a cue even when the event carries no text.
        QTest::newRow("Ctrl+V without text")
            << "InMins" << "" << int(Qt::Key_V) << ctrl << "" << "" << 1;
        // Escape is refused with a cue as well.
        QTest::newRow("Escape") << "InHrs" << "1" << int(Qt::Key_Escape) << none << "\x1b" << "1" << 1;
        // Keys that type nothing keep their editing role.
        QTest::newRow("Delete") << "InHrs" << "12" << int(Qt::Key_Delete) << none << "\x7f" << "12" << 0;
        // The box holds four characters; the fifth is simply not taken.
        QTest::newRow("fifth digit") << "InHrs" << "1234" << int(Qt::Key_5) << none << "5" << "1234" << 0;
    }
    void timeBoxKeys()
    {
        QFETCH(QString, box);
        QFETCH(QString, start);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(QString, after);
        QFETCH(int, asterisks);
        // The clipboard holds a digit, so a Ctrl+V that did paste would leave a 9 in the box.
        QApplication::clipboard()->setText(QStringLiteral("9"));
        auto* target = panel->findChild<QLineEdit*>(box);
        target->setFocus();
        target->setText(start);
        // The cursor goes to the end, so a typed digit is appended: 1 then 7 reads 17, and
        // Backspace on 12 leaves 1.
        target->end(false);
        // The counter starts after setup, so only the sent key's cue is counted.
        CueCounter cues;
        QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
        // The event goes straight to the box rather than through the window.
        QApplication::sendEvent(target, &press);
        QCOMPARE(target->text(), after);
        QCOMPARE(cues.asterisks, asterisks);
        QCOMPARE(cues.pings, 0);
    }

    void pastedTextMustBeDigits_data()
    {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("after");
        QTest::newRow("digits") << "42" << "42";
        QTest::newRow("decimal") << "1.5" << "";
        QTest::newRow("letters after digits") << "12ab" << "";
        QTest::newRow("negative") << "-3" << "";
    }
    void pastedTextMustBeDigits()
    {
        QFETCH(QString, clipboard);
        QFETCH(QString, after);
        QApplication::clipboard()->setText(clipboard);
        // The box is emptied first, so the result is the paste alone. Any non-digit refuses the
        // whole paste, so 12ab leaves nothing rather than 12.
        panel->InHrs->clear();
        panel->InHrs->paste(); // what the context menu's Paste does
        QCOMPARE(panel->InHrs->text(), after);
    }

    void textThatIsNoTimeIsRefused()
    {
        // Text put there from outside the keyboard and the clipboard.
        CueCounter cues;
        PickClient(QStringLiteral("Acme"), QByteArray(8, '\0'));
        PickStaff(QStringLiteral("Design"), 7500);
        // setText goes past the key and paste filters. Save then refuses 1.5 with one asterisk,
        // writes nothing and leaves the text in the box.
        panel->InHrs->setText(QStringLiteral("1.5"));
        PressRelease(panel->InSave);
        QCOMPARE(FileBytes(ClientFile()), QByteArray(8, '\0'));
        QCOMPARE(cues.asterisks, 1);
        QCOMPARE(cues.pings, 0);
        QCOMPARE(panel->InHrs->text(), QStringLiteral("1.5"));
    }

    // A mouse release of either button posts; Space or Return on the focused Save does not.
    void saveButton_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("posts");
        QTest::newRow("left release") << "left" << true;
        QTest::newRow("right release") << "right" << true;
        QTest::newRow("Space on focused Save") << "space" << false;
        QTest::newRow("Enter on focused Save") << "enter" << false;
    }
    void saveButton()
    {
        QFETCH(QString, how);
        QFETCH(bool, posts);
        CueCounter cues;
        PickClient(QStringLiteral("Acme"), QByteArray(8, '\0'));
        PickStaff(QStringLiteral("Design"), 7500);
        Type(QStringLiteral("1"), QStringLiteral("30"));
        if (how == QLatin1String("left")) {
            PressRelease(panel->InSave, Qt::LeftButton);
        } else if (how == QLatin1String("right")) {
            PressRelease(panel->InSave, Qt::RightButton);
        } else {
            panel->InSave->setFocus();
            QVERIFY(panel->InSave->hasFocus());
            QTest::keyClick(panel->InSave, how == QLatin1String("space") ? Qt::Key_Space
                                                                         : Qt::Key_Return);
        }
        // 74 bytes is the header and one record; 8 is the untouched header.
        QCOMPARE(FileBytes(ClientFile()).size(), posts ? 74 : 8);
        QCOMPARE(cues.pings, posts ? 1 : 0);
        QCOMPARE(panel->InHrs->text(), posts ? QString() : QStringLiteral("1"));
    }

    // how is either the object name of a Select button, or up or down for an arrow-key release
    // sent to the window. The rows with modifiers show the arrows open the list whatever modifiers
    // are held.
    void choosing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("pickList");
        const int none = Qt::NoModifier;
        QTest::newRow("client Select button") << "InClientSelect" << none << "ClientPicklist";
        QTest::newRow("Up") << "up" << none << "ClientPicklist";
        QTest::newRow("Shift+Up") << "up" << int(Qt::ShiftModifier) << "ClientPicklist";
        QTest::newRow("Ctrl+Alt+Up")
            << "up" << int(Qt::ControlModifier | Qt::AltModifier) << "ClientPicklist";
        QTest::newRow("staff Select button") << "inStaffSelect" << none << "StaffPicklist";
        QTest::newRow("Down") << "down" << none << "StaffPicklist";
        QTest::newRow("Ctrl+Down") << "down" << int(Qt::ControlModifier) << "StaffPicklist";
    }
    void choosing()
    {
        QFETCH(QString, how);
        QFETCH(int, modifiers);
        QFETCH(QString, pickList);
        // The client is picked (its panel button reads "Clear"); the staff
        // panel is cleared, so its name box takes the focus.
        PickClient(QStringLiteral("Acme"), EncodeMoney(Cents(250)));
        QCOMPARE(edit->ClientFrame->ClientSelect->text(), QStringLiteral("Clear"));
        // The staff name box takes the focus first, so the last check shows that the focus moved
        // to the hours box.
        QLineEdit* staffNameBox = edit->StaffFrame->StaffNameBox;
        staffNameBox->setFocus();
        QVERIFY(staffNameBox->hasFocus());

        auto seen = std::make_shared<SeenModals>();
        // One pick list is expected, and it is cancelled.
        AnswerModals(seen, 1);
        if (how == QLatin1String("up") || how == QLatin1String("down")) {
            // Only a release is sent, and it goes to the window rather than to a widget.
            QTest::keyRelease(edit->windowHandle(),
                              how == QLatin1String("up") ? Qt::Key_Up : Qt::Key_Down,
                              Qt::KeyboardModifiers(modifiers));
        } else {
            PressRelease(panel->findChild<QWidget*>(how));
        }
        QTRY_COMPARE(seen->seen, QStringList{pickList});
        // Cancelled: the client stays picked, with a button that opens the list.
        QCOMPARE(panel->InClient->text(), QStringLiteral("Acme"));
        QCOMPARE(Global::CurrentClient, QStringLiteral("Acme"));
        QCOMPARE(Global::CurrentClientBill, Cents(250));
        // Cancelling the client list turns the client button back to Select while the client stays
        // picked; cancelling the staff list leaves it at Clear.
        QCOMPARE(edit->ClientFrame->ClientSelect->text(),
                 pickList == QLatin1String("ClientPicklist") ? QStringLiteral("Select")
                                                             : QStringLiteral("Clear"));
        // The staff button reads Select in every row, because the staff panel stays cleared.
        QCOMPARE(edit->StaffFrame->StaffSelect->text(), QStringLiteral("Select"));
        QCOMPARE(edit->focusWidget(), static_cast<QWidget*>(panel->InHrs));
    }

    // Releases of other keys, here Left and PageUp, open no pick list within the short wait.
    void otherKeyReleasesChooseNothing()
    {
        auto seen = std::make_shared<SeenModals>();
        AnswerModals(seen, 1, 300);
        panel->InMins->setFocus();
        QTest::keyRelease(edit->windowHandle(), Qt::Key_Left);
        QTest::keyRelease(edit->windowHandle(), Qt::Key_PageUp);
        QTest::qWait(400);
        QVERIFY(seen->seen.isEmpty());
    }
};

FENDREL_TEST(TimeEntryTest)
#include "time_entry_test.moc"
