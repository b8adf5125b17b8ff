#pragma once
// The commands that only read: each turns a view of the data set
// (core/data_view.h) into the table it prints. Names are the program's own:
// a file's name less ".dat", files of four characters or fewer left out, in
// folder order. Throw DataFileError for a file that cannot be read and
// CommandError for a request the data cannot answer.

#include "cli/table_output.h"
#include "core/data_view.h"

#include <QString>

// Each client with its charges to date; the total outstanding (Tot.dat).
Table ClientsTable(const DataView& view);
// Each staff member or department with its hourly rate.
Table RatesTable(const DataView& view);
// The charge records of `client`: staff, time (h:mm), amount; the charges
// to date (its header) as total. A partial record at the end is not listed.
Table ChargesTable(const DataView& view, const QString& client);
// The archived accounts (of `client` alone when it is not empty): the entry
// that `restore` takes, the client, when the account was archived, and its
// charges to date then.
Table ArchiveTable(const DataView& view, const QString& client);

// Whole minutes as h:mm ("0:05", "12:30", "-1:15").
QString HoursAndMinutes(qint64 minutes);
