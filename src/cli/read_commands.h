#pragma once
// The commands that only read: each turns a view of the data set
// (core/reading/committed_view.h) into the table it prints. Names are the program's own:
// a file's name less ".dat", files of four characters or fewer left out, in
// folder order. Throw DataFileError for a file that cannot be read and
// CommandError for a request the data cannot answer.

#include "cli/table_output.h"
#include "core/reading/committed_view.h"
#include "core/reading/history_files.h"
#include "core/reading/ledger.h"
#include "core/values/money.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// Each file of `folder` the program lists, by the name it shows (files of
// four characters or fewer left out), with its first value, in folder order,
// handed over as it is read, or gathered.
void ForEachListedAmount(const CommittedView& view, const QString& folder,
                         const std::function<void(QString file, Money value)>& take);
std::vector<std::pair<QString, Money>> ListedAmounts(const CommittedView& view, const QString& folder);
// Refuses, as there being no such client, a name that is not one of a file
// in the clients folder itself.
void RefuseOtherThanClientName(const QString& client);
// The answer of every command to a client that has no account.
[[noreturn]] void ThrowNoClient(const CommittedView& view, const QString& client);
// The account of `client`, its first `bytes` read; a name that could not be
// one in the clients folder itself (a way out of it) is refused as no client.
DataEntry LookAtAccount(const CommittedView& view, const QString& client, qint64 bytes);
// The whole account file of `client`; a client that has none, or a link or
// anything but a file in its place, is refused as ChargesTable refuses it.
QByteArray AccountBytes(const CommittedView& view, const QString& client);
// Each client with its charges to date; the total outstanding (Tot.dat):
// the whole output in `format`.
QByteArray ClientsOutput(const CommittedView& view, OutputFormat format);
// Each staff member or department with its hourly rate.
Table RatesTable(const CommittedView& view);
// The charge records of `client`: when each was posted, staff, time (h:mm),
// amount; the charges to date (its header) as total. A partial record at the
// end is not listed. A record's moment comes from the history's "post" lines
// for the client since its last Add, Reset or Delete, matched from the last
// record back by staff and minutes; it is left empty from the first record
// the history cannot vouch for (the account is older than the history, a
// line between is damaged or a month between cannot be read, the lines and
// the records disagree).
Table ChargesTable(const CommittedView& view, const QString& client);

// The history as the commands read it: refused with DataFileError, by the
// path, when a link or anything but a folder stands in its folder's place,
// or a link or anything but a file in a month's file's (as the writing
// actions refuse them), so that no month is left out unsaid.
ViewedHistory WholeHistory(const CommittedView& view);
// The same history handed to `read` one month at a time, oldest first.
void ForEachWholeMonth(const CommittedView& view,
                       const std::function<void(const ViewedHistoryMonth& month)>& read);
// The same history read by ReadLedger one month at a time (LedgerReader).
Ledger WholeLedger(const CommittedView& view, const QString* onlyClient);
// The archived accounts (of `client` alone when it is not empty): the entry
// that `restore` takes, the client, when the account was archived, and its
// charges to date then.
Table ArchiveTable(const CommittedView& view, const QString& client);

// Whole minutes as h:mm ("0:05", "12:30", "-1:15").
QString HoursAndMinutes(qint64 minutes);
