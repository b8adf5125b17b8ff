/*
 * Gives each client name one number for the life of the process: ClientNumber hands a new
 * non-empty name the next number, KnownClientNumber only looks one up, and ClientName maps a
 * number back. Every call holds the table's one mutex while it reads or changes it.
 */
#include "core/reading/client_numbers.h"

#include <QHash>
#include <deque>
#include <mutex>

namespace {

struct Names {
    std::mutex lock;
    // Element 0 is the empty name that kNoClient stands for, so the first name gets number 1.
    std::deque<QByteArray> byNumber{QByteArray()}; // a name's place never moves
    QHash<QByteArray, quint32> numbers;
};

Names& TheNames()
{
    static Names names;
    return names;
}

} // namespace

quint32 ClientNumber(QByteArrayView name)
{
    if (name.isEmpty())
        return kNoClient;
    Names& names = TheNames();
    const std::lock_guard<std::mutex> held(names.lock);
    // Looked up without a copy of the name: most lines name a client seen before.
    const auto found = names.numbers.constFind(QByteArray::fromRawData(name.data(), name.size()));
    if (found != names.numbers.cend())
        return *found;
    const auto number = static_cast<quint32>(names.byNumber.size());
    names.byNumber.push_back(name.toByteArray());
    // The key is the name as stored, not the view passed in.
    names.numbers.insert(names.byNumber.back(), number);
    return number;
}

quint32 KnownClientNumber(QByteArrayView name)
{
    if (name.isEmpty())
        return kNoClient;
    Names& names = TheNames();
    const std::lock_guard<std::mutex> held(names.lock);
    return names.numbers.value(QByteArray::fromRawData(name.data(), name.size()), kNoClient);
}

const QByteArray& ClientName(quint32 number)
{
    Names& names = TheNames();
    const std::lock_guard<std::mutex> held(names.lock);
    // The reference outlives the lock; it stays valid because elements are only appended to the
    // deque, which does not move those already in it.
    return names.byNumber[number];
}
