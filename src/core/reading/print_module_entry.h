#pragma once
// The one place where the printing module meets what loads it: the billing
// program (the listing window's Print) and fendrel-cli (pages to a file or a
// named printer). The module exports a PrintEntry under kPrintEntryName and
// nothing else; a caller uses an entry only when it carries the caller's
// kPrintEntryVersion. The window's request is listings/print_entry.h.

#include "core/reading/listing.h"
#include "core/values/money.h"

#include <QString>
#include <optional>
#include <vector>

// Raised whenever PrintRequest, PagesRequest, ListingPages, PrintEntry (but
// its first member), ListingSource or what the entry does with them changes:
// a module built against another layout is refused, never called.
inline constexpr int kPrintEntryVersion = 3;

struct PrintRequest; // listings/print_entry.h
using PrintFunction = void (*)(const PrintRequest& request);

// A listing as the caller has already read it: the heading (the client
// listing's client name), the items in listing order, the total line's amount.
struct ListingPages {
    std::optional<QString> heading;
    std::vector<ListingItem> items;
    std::optional<Money> total;
};

enum class PrintPaper {
    Usual, // the paper Print uses: the printer's own, A4 without one
    A4,
    Letter,
};

// The pages Print draws for `listing`, written whole to `pdfPath` or sent
// as one job to the printer queue `printer` (exactly one of the two is set).
struct PagesRequest {
    const ListingPages* listing = nullptr;
    QString pdfPath;
    QString printer;
    PrintPaper paper = PrintPaper::Usual;
    QString title; // the document's and the job's name
};

// "" when the pages were made; otherwise why not, as one sentence, and
// nothing was left at `pdfPath` nor sent. Called where no application
// exists yet, it draws under a QGuiApplication of its own.
using PagesFunction = QString (*)(const PagesRequest& request);

struct PrintEntry {
    int version; // stays the first member in every version, so it can be checked
    PrintFunction print;
    PagesFunction pages;
};

// The module's file under the program folder (in a folder of its own, out of
// the linker's search), and the name of its entry.
inline constexpr char kPrintModuleFile[] = "plugins/fendrel-print.so";
inline constexpr char kPrintEntryName[] = "fendrel_print_entry";

// The entry of the module under `programFolder` (ending in '/'), loaded once
// for the rest of the run with every symbol bound at once, so that a module
// that does not fit fails here and not part way through a print; nullptr with
// the reason in `problem` when it cannot be loaded, has no entry or is of
// another version than kPrintEntryVersion.
const PrintEntry* LoadPrintEntry(const QString& programFolder, QString* problem);

// `entry` when it is of kPrintEntryVersion; otherwise nullptr with the reason
// (naming the module's file `path`) in `problem`.
const PrintEntry* AcceptedPrintEntry(const PrintEntry* entry, const QString& path, QString* problem);
