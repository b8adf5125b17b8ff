#pragma once
// Data files for the listing tests: amounts in cents, account files from
// (name, cents) pairs, and the files of the worked examples.

#include "core/values/money.h"
#include "support/ui_helpers.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <utility>

Money Cents(qint64 cents);
QByteArray MoneyBytes(qint64 cents);
// An account file: the header, then one record per charge (name, cents) with
// one minute of time each.
QByteArray AccountBytes(qint64 headerCents, const QList<std::pair<QString, qint64>>& charges);

// Clients/Smith Hardware.dat (57.50: Office 45.00, J Brown 12.50),
// Clients/Acme Ltd.dat (1234.50), Staff/Office.dat (60.00), Staff/J Brown.dat (35.50).
void WriteWorkedExampleFiles(const TempDataHome& home);

class Edit;
class Lister;

// The main window on a fresh data home, shown and active, with the shared
// selection and totals reset and FileList empty.
class ListingsFixture {
public:
    ListingsFixture();
    ~ListingsFixture();

    QWidget* ItemizeButton(int index) const;
    // Presses and releases the mouse `button` on Itemize(index); while the listing
    // window is modal, hands it to `inspect`, then closes it by Close unless
    // `inspect` closed it. False when no listing window became modal.
    bool WithListing(int index, const std::function<void(Lister*)>& inspect,
                     Qt::MouseButton button = Qt::LeftButton);

    TempDataHome home;
    Edit* edit = nullptr;
};
