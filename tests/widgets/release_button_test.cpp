// The release button: it acts on the release of any mouse button pressed on
// it, never on the keyboard; and as assistive tools see it, its press action
// and its name.

#include "widgets/controls.h"
#include "widgets/release_button.h"

#include "support/test_registry.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QDialog>
#include <QSignalSpy>
#include <QtTest>

namespace {

bool Press(QWidget* control)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
    if (!face || !face->actionInterface()
        || !face->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()))
        return false;
    face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    return true;
}

QString NameOf(QWidget* control)
{
    return QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name);
}

} // namespace

class ReleaseButtonTest : public QObject {
    Q_OBJECT
private slots:
    // Any mouse button acts, on its release wherever the pointer is by then;
    // a release without a press, and every key, do nothing.
    void buttonsActOnAnyMouseReleaseOnly_data()
    {
        QTest::addColumn<int>("button");
        QTest::newRow("left") << int(Qt::LeftButton);
        QTest::newRow("right") << int(Qt::RightButton);
        QTest::newRow("middle") << int(Qt::MiddleButton);
    }
    void buttonsActOnAnyMouseReleaseOnly()
    {
        QFETCH(int, button);
        QWidget host;
        ReleaseButton* b = MakeButton(&host, "B", QStringLiteral("Add"), TwipsRect(0, 0, 948, 300),
                                      QStringLiteral("client"));
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QSignalSpy released(b, &ReleaseButton::Released);
        QTest::mousePress(b, Qt::MouseButton(button), Qt::NoModifier, b->rect().center());
        QCOMPARE(released.count(), 0);
        // The release counts wherever the pointer is by then.
        QTest::mouseRelease(b, Qt::MouseButton(button), Qt::NoModifier, QPoint(500, 500));
        QCOMPARE(released.count(), 1);
        QVERIFY(!b->isDown());
        // A release without a press on the button does nothing.
        QTest::mouseRelease(b, Qt::MouseButton(button), Qt::NoModifier, b->rect().center());
        QCOMPARE(released.count(), 1);
        // Keyboard activation does nothing.
        b->setFocus();
        for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Select})
            QTest::keyClick(b, key);
        QCOMPARE(released.count(), 1);
        QSignalSpy clicked(b, &QPushButton::clicked);
        QTest::keyClick(b, Qt::Key_Space);
        QCOMPARE(clicked.count(), 0);
    }

    // What a left-button release does: the button takes the focus and acts, once.
    void pressActionActsAsALeftRelease()
    {
        QWidget host;
        ReleaseButton* button = MakeButton(&host, "B", QStringLiteral("Itemize"),
                                           TwipsRect(0, 0, 948, 300), QStringLiteral("charge rates"));
        QLineEdit* other = MakeTextBox(&host, "T", TwipsRect(0, 400, 948, 300), 0);
        host.show();
        QVERIFY(QTest::qWaitForWindowActive(&host));
        other->setFocus();
        QSignalSpy released(button, &ReleaseButton::Released);
        QVERIFY(Press(button));
        QTRY_COMPARE(released.count(), 1);
        QTest::qWait(200);
        QCOMPARE(released.count(), 1);
        QCOMPARE(QApplication::focusWidget(), button);
        QVERIFY(!button->isDown());
    }

    // The press action obeys a modal window as a click does: a button behind
    // it does nothing, a button in it acts.
    void pressActionObeysAModalWindow_data()
    {
        QTest::addColumn<bool>("inModalWindow");
        QTest::newRow("button behind the modal window") << false;
        QTest::newRow("button in the modal window") << true;
    }
    void pressActionObeysAModalWindow()
    {
        QFETCH(bool, inModalWindow);
        QWidget host;
        QDialog modal(&host);
        modal.setModal(true);
        ReleaseButton* button = MakeButton(inModalWindow ? static_cast<QWidget*>(&modal) : &host, "B",
                                           QStringLiteral("Select"), TwipsRect(0, 0, 948, 300),
                                           QStringLiteral("client"));
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        modal.show();
        QVERIFY(QTest::qWaitForWindowExposed(&modal));
        QCOMPARE(QApplication::activeModalWidget(), static_cast<QWidget*>(&modal));
        QSignalSpy released(button, &ReleaseButton::Released);
        QVERIFY(Press(button));
        QTest::qWait(400);
        QCOMPARE(released.count(), inModalWindow ? 1 : 0);
    }

    // Several buttons share a caption; the name says what each acts on and
    // follows the caption as it changes.
    void nameIsCaptionAndSubject()
    {
        QWidget host;
        ReleaseButton* button = MakeButton(&host, "B", QStringLiteral("Select"),
                                           TwipsRect(0, 0, 948, 300), QStringLiteral("client"));
        QCOMPARE(NameOf(button), QStringLiteral("Select client"));
        button->setText(QStringLiteral("Clear"));
        QCOMPARE(button->text(), QStringLiteral("Clear"));
        QCOMPARE(NameOf(button), QStringLiteral("Clear client"));
    }
};

FENDREL_TEST(ReleaseButtonTest)
#include "release_button_test.moc"
