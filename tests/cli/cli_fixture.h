#pragma once
// What the fendrel-cli tests share: a data folder to run on, the real
// program run as a process, and readers for what it prints.

#include "support/file_layouts.h"
#include "support/test_files.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <vector>

// A fresh home, data home and runtime folder, so that nothing of the
// machine's own is read or found.
struct CliSession {
    QTemporaryDir home;
    QTemporaryDir dataHome;
    QTemporaryDir runtime;
    QTemporaryDir work; // the data folders the tests make

    QProcessEnvironment Environment() const;
    // The billing program's own data folder in this session, ending in '/'.
    QString DefaultDataFolder() const;
};

struct CliRun {
    int exitCode = -1;
    QByteArray output;
    QString error;
};

// Runs fendrel-cli with `arguments` in `session`'s environment.
CliRun RunCli(const CliSession& session, const QStringList& arguments);

// The fixture, in `folder` (made, ending in '/'): clients "Acme" (95.00 in
// two records: Design 1:00 75.00, Admin 0:20 20.00), "Beta" (0.00) and
// "Müller, Söhne" (12.50: Admin 0:12 12.50); rates Admin (60.00) and Design
// (75.00); Tot.dat 107.50; one archived account of "Old Co" (30.00, one
// record) reset at 2026-11-02 09:15:00. Its history (.history/2026-11.csv
// and 2026-12.csv) begins after Müller's charge was posted: Old Co deleted,
// a recalculation of Müller, Acme added and its two charges posted, Beta
// added, the last with a clock an hour behind (so that it stands before
// Acme's second charge in time).
void WriteCliFixture(const QString& folder);
inline const QByteArray kHistoryHeaderLine =
    QByteArrayLiteral("time,action,client,staff,minutes,amount,charges,total\r\n");
inline const QByteArray kNovemberHistory = QByteArrayLiteral(
    "2026-11-02T09:15:00+01:00,delete-client,Old Co,,,30.00,,12.50\r\n"
    "2026-11-20T08:00:00+01:00,recalculate,\"M\xc3\xbcller, S\xc3\xb6hne\",,,0.00,12.50,12.50\r\n"
    "2026-11-30T23:30:00+01:00,add-client,Acme,,,,0.00,12.50\r\n");
inline const QByteArray kDecemberHistory = QByteArrayLiteral(
    "2026-12-01T00:10:00+01:00,post,Acme,Design,60,75.00,75.00,87.50\r\n"
    "2026-12-03T16:45:00+01:00,post,Acme,Admin,20,20.00,95.00,107.50\r\n"
    "2026-12-03T15:30:00+00:00,add-client,Beta,,,,0.00,107.50\r\n");
inline const QString kArchivedEntry = QStringLiteral("Old Co 2026-11-02 09-15-00");

// A posting stopped half way: the account has its new record and header,
// Tot.dat is still old, and the history line (the change's commit record,
// written last) is not there yet. `committed`: stopped after that line was
// written whole, its journal left behind.
void StopPosting(const QString& folder, bool committed);

// What may stand in a place of the data folder instead of what belongs
// there.
enum class Stand { Pipe, Link, Folder, File };
// Puts `stand` at `relative` within `folder`: what stood there is moved
// aside (to the same path with ".aside" after it), and a link leads to it.
void PutInPlace(const QString& folder, const QString& relative, Stand stand);

// RFC 4180: records of fields; quotes doubled inside quoted fields, CR LF
// between records. Empty when the text breaks the rules.
std::vector<QStringList> ParseCsv(const QByteArray& text, bool* ok);
