#pragma once
// The writing actions of the client and charge-rate panels, with no widgets.
// Each takes what the user chose as arguments, changes its files all or
// nothing under the journal (core/journal/journal.h), and either returns what the
// screen must show or throws DataFileError with every file as it was (or,
// when even that could not be finished, marked undoPending).
//
// A refusal is decided before any file is touched: a refused action changes
// nothing on disk. An action that changes anything appends what it did to the
// history (core/actions/history.h) under `moment`, inside the same change; the total
// outstanding it writes there is the one it leaves (`totalOutstanding`, as
// the program holds it, for the actions that do not change it).

#include "core/values/data_path.h"
#include "core/values/money.h"
#include "core/values/refusal.h"

#include <QDateTime>
#include <QString>
#include <optional>

// Adds a client: a new account file holding 8 zero bytes, made whole under a
// hidden name and only then named, never over anything.
Refusal AddClient(const DataFolders& folders, const QString& name, Money totalOutstanding,
                  const QDateTime& moment);

// The account of `client` (whose charges to date the program holds as
// `clientBill`) ends: the old file is kept in the archive under `moment` when
// it holds anything, and Tot.dat takes `totalOutstanding` less `clientBill`.
// Reset leaves an empty account in its place; Delete removes the name. Both
// return the new total outstanding. A file that is already gone is no reason
// to keep its charges in the total.
Money ResetClient(const DataFolders& folders, const QString& client, Money clientBill,
                  Money totalOutstanding, const QDateTime& moment);
Money DeleteClient(const DataFolders& folders, const QString& client, Money clientBill,
                   Money totalOutstanding, const QDateTime& moment);

// Adds a staff member or department with the rate typed as `rateText`.
Refusal AddRate(const DataFolders& folders, const QString& name, const QString& rateText,
                Money totalOutstanding, const QDateTime& moment);

// The rate of `name` becomes `rateText` read as a rate, with none of Add's
// checks (an empty or non-numeric text stores 0.00): the new rate, or the
// refusal of a rate too large to hold.
struct RateChange {
    Refusal refusal;
    Money rate;
};
RateChange ChangeRate(const DataFolders& folders, const QString& name, const QString& rateText,
                      Money totalOutstanding, const QDateTime& moment);

// Removes the rate file of `name`; posted charges keep their amounts, and a
// file already gone changes nothing (and leaves no history line).
void DeleteRate(const DataFolders& folders, const QString& name, Money totalOutstanding,
                const QDateTime& moment);
