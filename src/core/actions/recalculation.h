#pragma once
// Recalculation of every bill from the current rates, with no widgets: every
// charge record of every client account file is charged again at the rate its
// rate file holds now, each header becomes the sum of its records, Tot.dat the
// sum of the headers, and an empty rate file (a rate that no longer exists)
// is deleted.
//
// All or nothing, as one journaled change (core/journal/journal.h): after a failure
// or a kill, every account file, Tot.dat and every rate file is exactly as
// before the run, or exactly as after it. New account contents are written to
// hidden files and put on disk first; the old files are kept under second
// names, and only then do the new files take the old ones' places.

#include "core/actions/repricing.h"
#include "core/values/data_path.h"
#include "core/values/data_set_names.h"
#include "core/values/money.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class OpenDataSet; // core/disk/open_data_set.h

struct RecalculatedClient {
    QString fileName; // as listed, with its extension
    Money sum;        // the charges to date now in its header (0 for a file too short for one)
};

struct Recalculation {
    // Every account file of the run, in list order (a file gone since the
    // listing is not among them).
    std::vector<RecalculatedClient> clients;
    // The sum of the new headers, which Tot.dat now holds.
    Money total;
    // The new sum of the client whose display name (core/values/data_name.h) is
    // exactly the given client name: the last such file in list order.
    std::optional<Money> clientNameBill;
};

// Recalculates the account files `clientFiles` (names in the clients folder,
// as the folder listing gives them) with the rates of the staff folder and
// writes Tot.dat, and appends a history line (core/actions/history.h) under `moment`
// for each account file it replaced. `clientName` is the text of the client
// name box. A missing
// account file is skipped. A refused access ends the program through the
// data-file layer. Every other failure is thrown as DataFileError once every
// file is back as before the run, worded for the user as a run that changed
// no bill (or, when not every file could be put back yet, asking for a
// restart).
Recalculation RecalculateBills(const DataFolders& folders, const QStringList& clientFiles,
                               const QString& clientName, const QDateTime& moment);

// Removes what a stopped or failed run left in the clients folder, with
// everything in it, beneath the data set's folders: a link in the run
// folder's place, or in it, goes itself, and nothing it leads to is touched.
// Only for when no journal stands (a journal may still need the old files
// kept there). Throws DataFileError.
void RemoveRecalculationLeftovers(OpenDataSet& tree);
