// Runs every registered test class of the executable; exits non-zero when any failed.

#include "support/test_registry.h"

#include <QApplication>
#include <QtTest>

namespace testing_support {
std::vector<Factory>& Registry()
{
    static std::vector<Factory> factories;
    return factories;
}
} // namespace testing_support

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int failures = 0;
    for (const auto& make : testing_support::Registry()) {
        std::unique_ptr<QObject> test = make();
        failures += QTest::qExec(test.get(), argc, argv);
    }
    return failures == 0 ? 0 : 1;
}
