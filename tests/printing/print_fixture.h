#pragma once
// Data files for the printing tests, and the listing printed to a PDF file.

#include "core/values/layouts.h"
#include "core/values/money.h"
#include "listings/print_pages.h"
#include "pdf_text.h"
#include "support/file_layouts.h"
#include "support/ui_helpers.h"

#include <QPageSize>
#include <QPointer>
#include <QTimer>
#include <QString>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

struct Charge {
    QString staff;
    qint64 cents;
};

// A fresh data home with helpers that write its files.
class PrintData {
public:
    void Rate(const QString& name, qint64 cents) const;
    void Client(const QString& name, qint64 billCents, const std::vector<Charge>& charges = {}) const;
    // Sets the shared state the way the listing of `kind` leaves it: the
    // selected client for kind 0, the folder's names in FileList for 1 and 2.
    void ListingOpened(qint16 kind, const QString& client = QString(), qint64 billCents = 0,
                       qint64 totalCents = 0) const;

    TempDataHome home;
};

// While it lives, hands each top-level window of `type` (a message box, a
// progress dialog) to `answer` once, as soon as it is visible; polled from a
// timer, so it also answers windows that open inside a running handler.
class WindowWatch {
public:
    WindowWatch(const QMetaObject& type, std::function<void(QWidget*)> answer);

private:
    QTimer timer_;
    QList<QPointer<QWidget>> answered_;
};

// Accepts every message box with OK while it lives, and records them.
class MessageWatch {
public:
    MessageWatch();
    SeenMessage seen;

private:
    WindowWatch watch_;
};

class Edit;
class Lister;

// The main window on a fresh data home, shown and active, with the selection
// and totals reset and FileList empty.
class MainWindowFixture {
public:
    MainWindowFixture();
    ~MainWindowFixture();

    // Picks `client` as the client pick list would.
    void SelectClient(const QString& client, qint64 billCents);
    // Releases the Itemize button of `index`; while the listing window is modal,
    // hands it to `whileOpen`, then closes it by Close unless it was closed.
    // False when no listing window became modal.
    bool WithListing(int index, const std::function<void(Lister*)>& whileOpen);

    PrintData data;
    Edit* edit = nullptr;
};

// The listing of the shared state's ListKind, drawn on a PDF printer with that
// page size and read back; `pages` is nullopt when drawing failed.
struct PrintedPdf {
    std::optional<int> pages;
    bool fileMade = false;
    QList<PdfPage> read;
};
PrintedPdf PrintToPdf(const QPageSize& pageSize = QPageSize(QPageSize::A4));

// The line height of the print font on paper, in twips, measured apart from
// the code under test: the desktop's sans-serif at 12 points at 1440 dots an inch.
double ExpectedLineHeight();
