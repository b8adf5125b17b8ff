#pragma once
// A long listing written into its format as its rows come (cli/table_output.h
// gives the formats).

#include "cli/table_output.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>
#include <vector>

// The pieces of the formats, for cells in UTF-8. A cell's length as the
// text layout counts it: in UTF-16 code units.
qsizetype CellWidth(QByteArrayView cell);
// A CSV field, quoted when it holds a comma, a quote, CR or LF.
void AppendCsvField(QByteArray& out, QByteArrayView cell);
// A JSON string with its quotes.
void AppendJsonString(QByteArray& out, QByteArrayView cell);
// A cell as the text layout shows it: characters that would break a line
// as blanks.
void AppendOneLineCell(QByteArray& out, QByteArrayView cell);
// One line of the text layout: the cells (as AppendOneLineCell shows them)
// padded to their columns' widths, two blanks apart, with no blank at the end.
void AppendTextLine(QByteArray& out, const QByteArrayView* cells,
                    const std::vector<TableColumn>& columns, const std::vector<qsizetype>& widths);

// Rows written into their format as they come, for a long listing read in
// place: the bytes FormatTable gives for a table of the same columns and
// rows, with no fields, without a cell ever being a QString.
// Cells are UTF-8 text. Each row has a key: a writer that is `sorting`
// keeps every row's place and puts them in the order of their keys at the
// end (rows of equal keys in the order they came); one that is not writes
// them as they come and tells whether their keys came in order.
class TableWriter {
public:
    TableWriter(const QString& rowsKey, std::vector<TableColumn> columns, OutputFormat format,
                bool sorting);

    // One row: a cell for each column. `csvLine`, when not empty, is the
    // row's CSV line with its CR LF exactly as it would be written but for
    // its last `emptyAfter` cells, which are empty; CSV copies it whole.
    void Row(qint64 key, const QByteArrayView* cells, QByteArrayView csvLine = {},
             int emptyAfter = 0);
    // Room for `bytes` more of the rows to come.
    void Reserve(qsizetype bytes);
    bool InOrder() const { return inOrder_; }
    // Everything written, with the total FormatTable writes for `total`
    // when there is one; the writer is spent.
    QByteArray Finish(const std::optional<TableTotal>& total = std::nullopt);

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
