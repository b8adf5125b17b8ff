// The character codes the panels' key filters see for a key press, whatever
// text the platform put into the event.

#include "widgets/key_filter_box.h"

#include "support/test_registry.h"

#include <QKeyEvent>
#include <QtTest>

// Table-driven: each row builds a key press from a key, modifiers and platform text, then compares
// TypedCharacters with the expected string.
class KeyFilterBoxTest : public QObject {
    Q_OBJECT
private slots:
    void typedCharacters_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");     // as the platform gave it
        QTest::addColumn<QString>("typed");
        QTest::newRow("letter") << int(Qt::Key_A) << 0 << "a" << "a";
        // Return arrives with empty text, yet it must still type a carriage return.
        QTest::newRow("Return") << int(Qt::Key_Return) << 0 << "" << "\r";
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "" << "\r";
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << 0 << "" << "\b";
        // X11 gives Delete the text DEL; it types nothing into the box.
        QTest::newRow("Delete") << int(Qt::Key_Delete) << 0 << "\x7f" << "";
        QTest::newRow("arrow") << int(Qt::Key_Left) << 0 << "" << "";
        // Tab carries the text "\t", but TypedCharacters must drop it.
        QTest::newRow("Tab moves on, types nothing") << int(Qt::Key_Tab) << 0 << "\t" << "";
        // Plain Return gives "\r", while Control turns it into a line feed.
        QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << int(Qt::ControlModifier) << ""
                                     << "\n";
        // Ctrl+Backspace yields the DEL code even though the Delete key itself types nothing.
        QTest::newRow("Ctrl+Backspace") << int(Qt::Key_Backspace) << int(Qt::ControlModifier)
                                        << "" << "\x7f";
        QTest::newRow("Ctrl+digit") << int(Qt::Key_1) << int(Qt::ControlModifier) << "1"
                                    << "\x11";
        // Whether the platform sends "v" or character 22, Ctrl+V is 22.
        QTest::newRow("Ctrl+V as v") << int(Qt::Key_V) << int(Qt::ControlModifier) << "v" << "\x16";
        QTest::newRow("Ctrl+V as 22") << int(Qt::Key_V) << int(Qt::ControlModifier) << "\x16" << "\x16";
        // Shift does not change the control code; Z is letter 26, which gives 0x1a, just as V
        // (letter 22) gives 0x16.
        QTest::newRow("Ctrl+Shift+Z") << int(Qt::Key_Z)
                                       << int(Qt::ControlModifier | Qt::ShiftModifier) << "Z"
                                       << "\x1a";
        // AltGr reaches Qt as Ctrl+Alt; a row whose text is a non-ASCII character keeps that text
        // and gets no control code.
        QTest::newRow("AltGr letter keeps its text")
            << int(Qt::Key_E) << int(Qt::ControlModifier | Qt::AltModifier)
            << QString(QChar(0x20AC)) << QString(QChar(0x20AC));
    }
    void typedCharacters()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(QString, typed);
        // The event is never sent to a widget, so only the key, modifiers and text reach
        // TypedCharacters.
        const QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
        QCOMPARE(TypedCharacters(event), typed);
    }
};

// This registration is what lets the area executable run the class, and its class name can be
// passed as the first argument to run it alone.
FENDREL_TEST(KeyFilterBoxTest)
#include "key_filter_box_test.moc"
