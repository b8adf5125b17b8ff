// Runs every registered test class of the executable; exits non-zero when any failed.

#include "support/test_registry.h"

#include <QApplication>
#include <QtTest>
#include <cstdio>

namespace testing_support {
std::vector<Factory>& Registry()
{
    static std::vector<Factory> factories;
    return factories;
}
} // namespace testing_support

// `area_tests ClassName [QtTest options and functions]` runs one class only.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const char* only = (argc > 1 && argv[1][0] != '-') ? argv[1] : nullptr;
    int failures = 0;
    bool ran = false;
    for (const auto& make : testing_support::Registry()) {
        std::unique_ptr<QObject> test = make();
        if (only) {
            if (qstrcmp(test->metaObject()->className(), only) != 0)
                continue;
            argv[1] = argv[0];
            failures += QTest::qExec(test.get(), argc - 1, argv + 1);
        } else {
            failures += QTest::qExec(test.get(), argc, argv);
        }
        ran = true;
    }
    if (only && !ran) {
        std::fprintf(stderr, "no test class named %s\n", only);
        return 2;
    }
    return failures == 0 ? 0 : 1;
}
