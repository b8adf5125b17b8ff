#pragma once
// What a command prints, as plain text, CSV or JSON, with no file access.
// A table is its rows of text cells (amounts already written as plain
// decimals with two places), an optional total, and for JSON fields that
// stand before the rows.
//
// Text: a title line, then one line a row in columns two blanks apart,
// amounts set to the right, then the total's label and amount. Characters
// that would break a line show as blanks there.
// CSV (RFC 4180, UTF-8, CR LF): a line of the column keys, one line a row,
// then the total as a last line whose other cells are empty (no name the
// program writes is empty, so that line cannot be taken for a row).
// JSON: one object: the fields, the rows as an array of objects by column
// key (amounts as numbers, written exactly as the text shows them; an empty
// one as null), the total by its key.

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
    QString amount;
};

struct Table {
    QString rowsKey; // JSON key of the rows
    std::vector<std::pair<QString, QString>> fields; // JSON only: key, text
    std::vector<TableColumn> columns;
    std::vector<QStringList> rows;
    std::optional<TableTotal> total; // its amount stands in the last column
};

QByteArray FormatTable(const Table& table, OutputFormat format);

// Rows written into their format as they come, for a long listing read in
// place: the bytes FormatTable gives for a table of the same columns and
// rows, with no fields and no total, without a cell ever being a QString.
// Cells are UTF-8 text. Each row has a key: a writer that is `sorting`
// keeps every row's place and puts them in the order of their keys at the
// end (rows of equal keys in the order they came); one that is not writes
// them as they come and tells whether their keys came in order.
class TableWriter {
public:
    TableWriter(const QString& rowsKey, std::vector<TableColumn> columns, OutputFormat format,
                bool sorting);

    // One row: a cell for each column. `csvLine`, when not empty, is the
    // row's CSV line with its CR LF exactly as it would be written; CSV
    // copies it whole.
    void Row(qint64 key, const QByteArrayView* cells, QByteArrayView csvLine = {});
    // Room for `bytes` more of the rows to come.
    void Reserve(qsizetype bytes);
    bool InOrder() const { return inOrder_; }
    // Everything written; the writer is spent.
    QByteArray Finish();

private:
    struct Span {
        qint64 key;
        qsizetype begin;
        qsizetype end;
    };

    std::vector<TableColumn> columns_;
    OutputFormat format_;
    bool sorting_;
    QByteArray out_; // CSV, JSON: the text so far; text: the cells of the rows, each ended by LF
    qsizetype head_ = 0; // CSV, JSON: where the rows begin
    std::vector<Span> rows_; // CSV, JSON when sorting: each row's bytes; text: its cells
    std::vector<qsizetype> widths_;   // text: each column's width
    std::vector<QByteArray> jsonKeys_; // JSON: what stands before each column's value
    qsizetype count_ = 0; // rows so far
    qint64 lastKey_ = 0;
    bool inOrder_ = true;
};

// A CSV field, quoted when it holds a comma, a quote, CR or LF.
QString CsvField(const QString& text);
// A JSON string with its quotes.
QString JsonString(const QString& text);
