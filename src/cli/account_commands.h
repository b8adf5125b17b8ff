#pragma once
// The commands that report on the accounts over time, from the dated history
// and the account files (core/reading/statement.h, core/reading/balances_at.h):
// each turns a view of the data set into the table it prints, and says
// whether every part of it is vouched for. Throw DataFileError for a file
// that cannot be read and CommandError for a request the data cannot answer.

#include "cli/table_output.h"
#include "core/reading/committed_view.h"

#include <QDate>
#include <QString>
#include <optional>

struct AccountReport {
    Table table;
    // Empty when the history vouches for every part of it; otherwise what
    // to tell on standard error.
    QString unvouched;
};

// `client`'s statement: a first row with the opening balance, one row for
// each change (a posting with its staff and minutes), the closing balance as
// the total.
AccountReport StatementReport(const CommittedView& view, const QString& client,
                              std::optional<QDate> since, std::optional<QDate> until);
// Each client's charges to date and the total outstanding as the files hold
// them now: the whole output in `format`.
QByteArray BalancesOutput(const CommittedView& view, OutputFormat format);
// The same at the end of `at`, from the history.
AccountReport BalancesReport(const CommittedView& view, QDate at);
// Each client's charges to date split by age (0-30, 31-60, 61-90, over 90
// days, undated) at the end of `at` (nullopt: now, aged at `today`), with the
// total of each column.
AccountReport AgingReport(const CommittedView& view, std::optional<QDate> at, QDate today);
