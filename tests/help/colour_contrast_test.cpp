// Every text of the main window reads against what lies behind it, under a
// light and under a dark colour scheme: where the program fixes a colour, it
// fixes the partner colour too.

#include "app/edit.h"
#include "support/test_registry.h"
#include "support/ui_helpers.h"

#include <QApplication>
#include <QLabel>
#include <QtTest>

#include <cmath>

namespace {

double Luminance(const QColor& colour)
{
    const auto channel = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF())
         + 0.0722 * channel(colour.blueF());
}

double Contrast(const QColor& a, const QColor& b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What shows behind a widget: its own background when it paints one, else
// that of the nearest widget behind it that does, else its window's.
QColor Background(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->autoFillBackground() || w->isWindow())
            return w->palette().color(QPalette::Window);
    }
    return QColor();
}

QPalette DarkPalette()
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
    dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
    return dark;
}

} // namespace

class ColourContrastTest : public QObject {
    Q_OBJECT
private slots:
    void everyLabelReads_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light scheme") << false;
        QTest::newRow("dark scheme") << true;
    }
    void everyLabelReads()
    {
        QFETCH(bool, dark);
        TempDataHome home;
        const QPalette before = QApplication::palette();
        if (dark)
            QApplication::setPalette(DarkPalette());
        int checked = 0;
        {
            Edit edit;
            const QList<QLabel*> labels = edit.findChildren<QLabel*>();
            for (const QLabel* label : labels) {
                const QColor text = label->palette().color(QPalette::WindowText);
                const double ratio = Contrast(text, Background(label));
                QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1: %2:1")
                                                      .arg(label->objectName())
                                                      .arg(ratio, 0, 'f', 1)));
                ++checked;
            }
        }
        QApplication::setPalette(before);
        QCOMPARE(checked, 18);
    }
};

FENDREL_TEST(ColourContrastTest)
#include "colour_contrast_test.moc"
