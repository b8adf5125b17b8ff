// The one refusal type: every kind an action can refuse with has a sentence
// to show, whole, and nothing refused has none.

#include "core/values/refusal.h"

#include "support/test_registry.h"

#include <QtTest>

class RefusalTest : public QObject {
    Q_OBJECT
private slots:
    void everyKindHasItsSentence_data()
    {
        QTest::addColumn<int>("kind");
        for (int kind = static_cast<int>(RefusalKind::None) + 1;
             kind <= static_cast<int>(kLastRefusalKind); ++kind)
            QTest::newRow(qPrintable(QString::number(kind))) << kind;
    }
    void everyKindHasItsSentence()
    {
        QFETCH(int, kind);
        const Refusal refusal(static_cast<RefusalKind>(kind), QStringLiteral("Acme 50%"));
        QVERIFY(refusal);
        QCOMPARE(static_cast<int>(refusal.kind()), kind);
        // An empty sentence would show an empty message box, a placeholder
        // left in it a "%1" where the name or file belongs.
        QVERIFY(!refusal.sentence().trimmed().isEmpty());
        const QString withoutSubject = QString(refusal.sentence()).remove(QStringLiteral("Acme 50%"));
        QVERIFY2(!withoutSubject.contains(QLatin1Char('%')), qPrintable(refusal.sentence()));
    }

    void nothingRefusedHasNoSentence()
    {
        QVERIFY(!Refusal());
        QVERIFY(Refusal().sentence().isEmpty());
        QVERIFY(!Refusal(RefusalKind::None));
        QVERIFY(Refusal(RefusalKind::None).sentence().isEmpty());
    }

    // Where no name box shows the name (the command line), it leads.
    void nameFirst()
    {
        QCOMPARE(Refusal(RefusalKind::NameBeginsWithPoint).NameFirst(QStringLiteral(".x")).sentence(),
                 QStringLiteral("\".x\": The name cannot begin with a point."));
        QCOMPARE(Refusal(RefusalKind::NameBeginsWithPoint).NameFirst(QStringLiteral(".x")).kind(),
                 RefusalKind::NameBeginsWithPoint);
    }
};

FENDREL_TEST(RefusalTest)
#include "refusal_test.moc"
