#pragma once
// The files of the worked examples and the main window for the listing tests.

#include "core/values/money.h"
#include "support/file_layouts.h"
#include "support/ui_helpers.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <utility>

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
