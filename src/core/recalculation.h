#pragma once
// Recalculation of every bill from the current rates, with no widgets: every
// charge record of every client account file is charged again at the rate its
// rate file holds now, each header becomes the sum of its records, and the
// total outstanding the sum of the headers.
//
// Each account file holds either its old content or its new content at every
// moment, through failures and kills. New contents go to hidden files in the
// clients folder first; only when all of them are written and on disk do they
// take the old files' places. A hidden marker in the data folder stands from
// before the first file is replaced until Tot.dat holds the new total, so that
// a start after a kill can bring Tot.dat in line with the headers.
//
// Files the program did not write: whole records are repriced, the bytes of a
// final partial record are kept exactly and count nothing, and a file shorter
// than its 8-byte header is left untouched and counts 0.

#include "core/money.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class RateBook;

struct RecalculationFolders {
    QString data;    // holds Tot.dat and the marker; ends in '/'
    QString clients; // ends in '/'
    QString staff;   // ends in '/'
};

struct RecalculatedClient {
    QString fileName; // as listed, with its extension
    Money sum;        // the charges to date now in its header (0 for a file too short for one)
};

struct Recalculation {
    // The account files that hold their recalculated content, in list order:
    // all of them after a complete run.
    std::vector<RecalculatedClient> clients;
    // The sum of the headers as the files now stand: what Tot.dat is to hold.
    // nullopt when it does not fit in Money or a header could not be read.
    std::optional<Money> total;
    // The new sum of the client whose file name without its last four
    // characters is exactly the given client name, when that file is among
    // `clients` (the last such file in list order).
    std::optional<Money> clientNameBill;

    // Empty when the run was complete. Otherwise the file that stopped it and
    // a sentence for the user that names it.
    QString failedFile;
    QString failure;
    // Whether some account file took its new content before the run stopped.
    bool partlyApplied = false;

    bool Failed() const { return !failedFile.isEmpty(); }
};

// Recalculates the account files `clientFiles` (names in the clients folder,
// as the folder listing gives them) with the rates of the staff folder.
// `clientName` is the text of the client name box. A missing account file is
// skipped. Leaves the marker in place: the caller writes Tot.dat from `total`
// and then calls EndRecalculation. A refused access ends the program through
// the data-file layer; every other failure is reported in the result.
Recalculation RecalculateBills(const RecalculationFolders& folders, const QStringList& clientFiles,
                               const QString& clientName);

// After Tot.dat has been written: puts it on disk and removes the marker.
// Throws DataFileError when Tot.dat cannot be flushed; the marker then stays.
void EndRecalculation(const QString& dataFolder);

// At start-up, before Tot.dat is read: when the marker shows that a
// recalculation was stopped, removes its hidden files, rewrites Tot.dat as the
// sum of the headers as they stand and removes the marker. True when it acted.
// Costs one look-up when there is no marker. A file that cannot be read or
// written leaves the marker for the next start.
bool RepairInterruptedRecalculation(const QString& dataFolder, const QString& clientsFolder);

// The sum of the headers of the listed account files (0 for a file shorter
// than a header, nothing for a missing one). nullopt when it does not fit in
// Money. Throws DataFileError.
std::optional<Money> SumOfHeaders(const QString& clientsFolder, const QStringList& clientFiles);

// One account file repriced: the new content and the sum in its header.
// nullopt when a charge or the sum leaves Money's range. Throws DataFileError
// when a rate file cannot be read.
struct RepricedAccount {
    QByteArray content;
    Money sum;
};
std::optional<RepricedAccount> RepriceAccount(const QByteArray& content, RateBook& rates);

// The charge of a record: rate x minutes as a Money product (exact for whole
// minutes), then the charge rule's division by 60 and cut to cents.
std::optional<Money> RecordCharge(Money rate, Money minutes);

// The hidden marker's name in the data folder.
inline const QString kRecalculationMarker = QStringLiteral(".recalculating");
