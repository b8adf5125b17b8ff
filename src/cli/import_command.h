#pragma once
// fendrel-cli import: the pieces that touch no data file. The file read
// into entries (CSV or Timewarrior's export, told apart by content), the
// refusal that lists every bad entry by its place and field, and what the
// command prints.

#include "cli/import_entries.h"
#include "cli/table_output.h"

#include <QByteArray>
#include <QString>

// The entries of the file at `path`: JSON when it is a JSON array, else
// CSV. Throws CommandError when the file cannot be read or a prefix a JSON
// file needs is not given; its faults are left to RefuseBadEntries.
ImportFile ReadImportFile(const QString& path, const QString& clientTag, const QString& staffTag);

// Throws CommandError naming every fault of the file and every entry the
// plan refuses (by its place and field), and that nothing was posted; an
// empty file is refused too. Returns when all may be posted.
void RefuseBadEntries(const QString& path, const ImportFile& file, const ChargesPlan& plan);

// What import prints once the plan stands (`posted`: done, else a dry run):
// each entry with its time worked, client, staff member or department,
// minutes and amount; in text, the totals and what became of the total
// outstanding.
QByteArray ImportOutput(const ImportFile& file, const ChargesPlan& plan, OutputFormat format,
                        bool posted);
