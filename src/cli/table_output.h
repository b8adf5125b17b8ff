#pragma once
// What a command prints, as plain text, CSV or JSON, with no file access.
// A table is its rows of text cells (amounts already written as plain
// decimals with two places), an optional total, and for JSON fields that
// stand before the rows.
//
// Text: a title line, then one line a row in columns two blanks apart,
// amounts set to the right, then the total's label and amount. Characters
// that would break a line show as blanks there.
// CSV (RFC 4180, UTF-8, CR LF): a line of the column keys, then one line a
// row and nothing else, so that a spreadsheet's sum of a column counts each
// amount once; the total is the text's and JSON's alone.
// JSON: one object: the fields, the rows as an array of objects by column
// key (amounts as numbers, written exactly as the text shows them), the
// total by its key. A field or cell that does not apply (empty) is null,
// name or number alike.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

enum class OutputFormat { Text, Csv, Json };

struct TableColumn {
    QString key;   // CSV heading and JSON key
    QString title; // text heading
    bool amount = false;
};

struct TableTotal {
    QString key;   // JSON key
    QString label; // text
    QString amount; // empty: not known (JSON null)
    // The totals of other columns, by position, where a table has them (the
    // first and the last cell are the label's and `amount`'s places); in
    // JSON each by the key "total_" and its column's key.
    QStringList columns = {};
};

struct Table {
    QString rowsKey; // JSON key of the rows
    std::vector<std::pair<QString, QString>> fields; // JSON only: key, text
    std::vector<TableColumn> columns;
    std::vector<QStringList> rows;
    std::optional<TableTotal> total; // its amount stands in the last column
};

QByteArray FormatTable(const Table& table, OutputFormat format);

// A CSV field, quoted when it holds a comma, a quote, CR or LF.
QString CsvField(const QString& text);
// A JSON string with its quotes.
QString JsonString(const QString& text);
