#pragma once
// A folder's files with their first values and the total outstanding
// (Tot.dat), as `clients` and `balances` print them: the bytes FormatTable
// gives for the table of those rows and that total, written as the headers
// are read, with no row kept as text. Names are the program's own: a file's
// name less its last four characters, files of four characters or fewer
// left out, in folder order.

#include "cli/table_output.h"
#include "core/reading/committed_view.h"

#include <QByteArray>
#include <QString>

struct AmountsHeadings {
    QString rowsKey;
    TableColumn name;
    TableColumn amount;
    QString totalKey;
    QString totalLabel;
};

// Throws DataFileError for a file or the folder that cannot be read.
QByteArray ListedAmountsOutput(const CommittedView& view, const QString& folder,
                               const AmountsHeadings& headings, OutputFormat format);
