// The release button as assistive tools see it: its press action and its name.

#include "widgets/controls.h"
#include "widgets/release_button.h"

#include "support/test_registry.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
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
