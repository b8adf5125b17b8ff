#pragma once
// Lets each test file of an area register its QtTest class, so that one
// executable per area runs them all.
//
//   class MoneyTest : public QObject { ... };
//   FENDREL_TEST(MoneyTest)

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

namespace testing_support {

using Factory = std::function<std::unique_ptr<QObject>()>;
std::vector<Factory>& Registry();

struct Registrar {
    explicit Registrar(Factory factory) { Registry().push_back(std::move(factory)); }
};

} // namespace testing_support

#define FENDREL_TEST(Class)                                                                   \
    static const testing_support::Registrar registrar_##Class(                                \
        [] { return std::unique_ptr<QObject>(new Class); });
