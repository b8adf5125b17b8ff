#pragma once
// A data folder as the reliability tests see it: the fixture every action
// starts from, a snapshot of every file in it, and the rules the files must
// keep whatever happened to the program.

#include "support/test_files.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// Relative path -> content of every file under the data folder, hidden ones
// included, as SnapshotOf gives them (a link by its target). The archived accounts count by content ("archive#0", "archive#1",
// ... in order of content), since their names carry the moment; so do the
// history's month files ("history#0", ...), each line's time replaced by
// "<time>" when it has the form of one, since runs to be compared happen at
// different moments.
// The files of `bySize` (relative paths) count by their length alone, written
// as text: files too large to read.
// With `throughLinks`, folders reached through a link (a clients folder kept
// on another disk) are taken as if they stood in the data folder.
using Snapshot = FolderSnapshot;
Snapshot TakeSnapshot(const QString& dataFolder, const QStringList& bySize = {},
                      bool throughLinks = false);

// The snapshot without the hidden temporaries that a stopped or failed action
// may leave for the next start to remove (".journal.tmp", ".creating.tmp",
// ".replacing.tmp", recalculation's folder "Clients/.recalc/"): nothing reads
// them.
Snapshot WithoutTemporaries(const Snapshot& files);

// Writes the fixture into `dataFolder` (made when missing): clients Acme
// (95.00 in two records), Beta (new, 0.00) and Gamma (12.50 in one record),
// rates Design (75.00) and Admin (60.00), and Tot.dat 107.50.
void WriteFixture(const QString& dataFolder);

// The fixture for Recalculate: the one above with Design at 80.00 (Acme's
// first record is charged anew), Gamma's record of 12 minutes charged at the
// 60.00 of Admin (12.00, not 12.50), and an empty rate file "Old" named by a
// record of Beta's (5.00, kept; the file is deleted). Tot.dat 112.50.
void WriteRecalculationFixture(const QString& dataFolder);
// The rate files that fixture holds empty.
inline const QStringList kEmptyRatesOfRecalculationFixture{QStringLiteral("Staff/Old.dat")};

// The rules of the stored files: every account file 8 bytes plus whole
// records, its header the sum of its records' amounts; every rate file and
// Tot.dat 8 bytes (a rate file of `emptyRates` may also be empty, as a file
// made by hand); Tot.dat the sum of the headers; no hidden file but the
// history. The history agrees with the files: each line whole, its time of
// the right form; the last line of each client gives the charges its account
// holds (none: no account), and the last line of all the total in Tot.dat.
// Returns what is broken, empty when nothing is.
QStringList BrokenRules(const Snapshot& files, const QStringList& emptyRates = {});

// The 8-byte value at the start of a file of the snapshot; nullopt-like
// "missing" is reported through `found`.
qint64 ValueOf(const Snapshot& files, const QString& path, bool* found = nullptr);

// What differs between two snapshots, for failure messages.
QString Difference(const Snapshot& a, const Snapshot& b);
