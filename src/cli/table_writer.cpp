/*
 * Writes a listing row by row straight into UTF-8 bytes, with no QString per cell. The free Append
 * functions give the same bytes as table_output.cpp's QString escaping: they take a fast path over
 * ASCII cells and otherwise fall back to JsonString or OneLineText. The constructor writes each
 * format's head, and Row appends each row's bytes and notes its key and span. Finish is called
 * last: it reorders the spans by key when needed, adds the JSON total, or lays out the text lines
 * from the stored cells once every width is known.
 */
#include "cli/table_writer.h"

#include "core/reading/listing.h"
#include "core/values/ansi_text.h"

#include <algorithm>

qsizetype CellWidth(QByteArrayView cell)
{
    // An ASCII byte is one UTF-16 unit, so the byte count is the width; any other cell is decoded
    // to count its units, which matches the QString::size used for titles.
    return IsAscii(cell) ? cell.size() : QString::fromUtf8(cell).size();
}

void AppendCsvField(QByteArray& out, QByteArrayView cell)
{
    // The scan decides whether to quote and stops at the first quote, whose place starts the
    // doubling loop below; once quoting is decided, the bytes after it need no check.
    qsizetype quote = -1;
    bool plain = true;
    for (qsizetype i = 0; i < cell.size(); ++i) {
        const char c = cell[i];
        if (c == ',' || c == '"' || c == '\r' || c == '\n') {
            plain = false;
            if (c == '"') {
                quote = i;
                break;
            }
        }
    }
    if (plain) {
        out.append(cell);
        return;
    }
    out += '"';
    // Each quote doubled: the text up to and with it, then the quote again.
    while (quote >= 0) {
        // For example, a"b,c first writes a" and a second quote, leaving b,c, which holds no quote
        // and is appended as it is: "a""b,c".
        out.append(cell.first(quote + 1));
        out += '"';
        cell = cell.sliced(quote + 1);
        quote = cell.indexOf('"');
    }
    out.append(cell);
    out += '"';
}

void AppendJsonString(QByteArray& out, QByteArrayView cell)
{
    // Non-ASCII cells go through JsonString, so that U+2028 and U+2029 are escaped the same way;
    // ASCII bytes can never be those.
    if (!IsAscii(cell)) {
        out += JsonString(QString::fromUtf8(cell)).toUtf8();
        return;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    qsizetype plain = 0; // where the text not yet written begins
    for (qsizetype i = 0; i < cell.size(); ++i) {
        const char c = cell[i];
        if (c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 0x20)
            continue;
        // Each run of bytes that needs no escape, from plain up to this byte, is copied in one
        // append.
        out.append(cell.sliced(plain, i - plain));
        plain = i + 1;
        if (c == '"' || c == '\\') {
            const char escape[] = {'\\', c};
            out.append(escape, sizeof escape);
        } else {
            const char escape[] = {'\\', 'u', '0', '0', kHex[(c >> 4) & 0xf], kHex[c & 0xf]};
            out.append(escape, sizeof escape);
        }
    }
    out.append(cell.sliced(plain));
    out += '"';
}

void AppendTextLine(QByteArray& out, const QByteArrayView* cells,
                    const std::vector<TableColumn>& columns, const std::vector<qsizetype>& widths)
{
    for (size_t column = 0; column < columns.size(); ++column) {
        if (column > 0)
            out.append("  ", 2);
        const QByteArrayView cell = cells[column];
        // The widths must already cover every cell's width, as Row and Finish see to.
        const qsizetype pad = widths[column] - CellWidth(cell);
        if (columns[column].amount) {
            out.append(pad, ' ');
            out.append(cell);
        } else {
            out.append(cell);
            out.append(pad, ' ');
        }
    }
    // Trailing blanks are trimmed from the end of out; the previous line's LF stops the trim, so
    // only this line loses blanks.
    qsizetype end = out.size();
    while (end > 0 && out.at(end - 1) == ' ')
        --end;
    out.truncate(end);
    out += '\n';
}

void AppendOneLineCell(QByteArray& out, QByteArrayView cell)
{
    if (!IsAscii(cell)) {
        out += OneLineText(QString::fromUtf8(cell)).toUtf8();
        return;
    }
    out.append(cell);
    // Characters that would break a line show as blanks.
    char* const end = out.data() + out.size();
    // Only the bytes just appended are touched. Replacing control bytes and DEL with blanks keeps
    // the byte count, so the width stays the cell's length.
    for (char* c = end - cell.size(); c != end; ++c)
        if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7f)
            *c = ' ';
}

namespace {

// The cells of a total's line in the text layout: its other columns' totals
// in their places, its label first and its amount last (one column: both,
// two blanks apart).
std::vector<QByteArray> TotalCells(const TableTotal& total, std::size_t count)
{
    // Total cells beyond count are dropped and missing ones stay empty; with count 0 the result is
    // empty, so Finish writes no total line.
    std::vector<QByteArray> cells(count);
    for (std::size_t column = 0; column < count && column < std::size_t(total.columns.size()); ++column)
        cells[column] = total.columns[qsizetype(column)].toUtf8();
    if (count == 1) {
        cells.front() = (total.label + QStringLiteral("  ") + total.amount).toUtf8();
    } else if (count > 1) {
        cells.front() = total.label.toUtf8();
        cells.back() = total.amount.toUtf8();
    }
    return cells;
}

// A total's members of the JSON object: the totals of the columns between
// the label's and the amount's, then the amount; each null when not known.
void AppendJsonTotal(QByteArray& out, const TableTotal& total, const std::vector<TableColumn>& columns)
{
    const auto member = [&out](const QString& key, const QString& amount) {
        out += ',';
        out += JsonString(key).toUtf8();
        out += ':';
        out += amount.isEmpty() ? QByteArray("null") : amount.toUtf8();
    };
    // Only the middle totals are written: not the first place, not the last, and none standing in
    // the table's last column. Each member starts with a comma because it follows the rows array.
    for (qsizetype column = 1; column + 1 < total.columns.size(); ++column)
        if (column + 1 < qsizetype(columns.size()))
            member(QStringLiteral("total_") + columns[std::size_t(column)].key, total.columns.at(column));
    member(total.key, total.amount);
}

} // namespace

TableWriter::TableWriter(const QString& rowsKey, std::vector<TableColumn> columns,
                         OutputFormat format, bool sorting)
    : columns_(std::move(columns)), format_(format), sorting_(sorting)
{
    // Each format's head is written here, so that out_ already holds it when head_ is taken below.
    switch (format_) {
    case OutputFormat::Csv:
        for (size_t column = 0; column < columns_.size(); ++column) {
            if (column > 0)
                out_ += ',';
            AppendCsvField(out_, columns_[column].key.toUtf8());
        }
        out_ += "\r\n";
        break;
    case OutputFormat::Json:
        out_ = '{' + JsonString(rowsKey).toUtf8() + ":[";
        for (size_t column = 0; column < columns_.size(); ++column)
            jsonKeys_.push_back((column > 0 ? QByteArray(",") : QByteArray())
                                + JsonString(columns_[column].key).toUtf8() + ':');
        break;
    case OutputFormat::Text:
        for (const TableColumn& column : columns_)
            widths_.push_back(column.title.size());
        break;
    }
    // For text, out_ is still empty here, so head_ is 0.
    head_ = out_.size();
}

void TableWriter::Row(qint64 key, const QByteArrayView* cells, QByteArrayView csvLine,
                      int emptyAfter)
{
    // The first row never clears inOrder_; any key below the one before it does, and equal keys
    // count as in order.
    if (count_ > 0 && key < lastKey_)
        inOrder_ = false;
    lastKey_ = key;
    // count_ is raised first, so the JSON case below sees 1 for the first row and writes no comma
    // before it.
    ++count_;
    const qsizetype count = static_cast<qsizetype>(columns_.size());
    switch (format_) {
    case OutputFormat::Csv: {
        const qsizetype begin = out_.size();
        if (!csvLine.isEmpty() && emptyAfter == 0) {
            out_.append(csvLine);
        } else if (!csvLine.isEmpty()) {
            out_.append(csvLine.chopped(2));
            // For example, with four columns, emptyAfter 2 and csvLine Ann,12.50 plus CR LF: the
            // CR LF is cut, two commas add the two empty fields, and the line becomes Ann,12.50,,
            // followed by CR LF.
            out_.append(emptyAfter, ',');
            out_ += "\r\n";
        } else {
            for (qsizetype column = 0; column < count; ++column) {
                if (column > 0)
                    out_ += ',';
                AppendCsvField(out_, cells[column]);
            }
            out_ += "\r\n";
        }
        // Spans are kept only when sorting, because only a reordering Finish reads them.
        if (sorting_)
            rows_.push_back({key, begin, out_.size()});
        break;
    }
    case OutputFormat::Json: {
        // The comma between rows goes before begin, outside the span, so a reordering Finish can
        // join the rows with fresh commas in their new order.
        if (count_ > 1)
            out_ += ',';
        const qsizetype begin = out_.size();
        out_ += "\n{";
        for (qsizetype column = 0; column < count; ++column) {
            const TableColumn& heading = columns_[static_cast<size_t>(column)];
            out_.append(jsonKeys_[static_cast<size_t>(column)]);
            // An empty cell is null whether its column holds names or amounts; amount bytes are
            // copied unquoted as a JSON number.
            if (cells[column].isEmpty())
                out_ += "null";
            else if (!heading.amount)
                AppendJsonString(out_, cells[column]);
            else
                out_.append(cells[column]);
        }
        out_ += '}';
        if (sorting_)
            rows_.push_back({key, begin, out_.size()});
        break;
    }
    case OutputFormat::Text: {
        const qsizetype begin = out_.size();
        for (qsizetype column = 0; column < count; ++column) {
            const qsizetype start = out_.size();
            AppendOneLineCell(out_, cells[column]);
            qsizetype& width = widths_[static_cast<size_t>(column)];
            // The width is measured on the cell as written, after AppendOneLineCell has changed
            // it.
            width = std::max(width, CellWidth(QByteArrayView(out_).sliced(start)));
            // A line break ends each cell: none is left in one.
            out_ += '\n';
        }
        // Text keeps every row's span, sorting or not, because Finish lays out the lines only once
        // every width is known.
        rows_.push_back({key, begin, out_.size()});
        break;
    }
    }
}

void TableWriter::Reserve(qsizetype bytes)
{
    // Growing by half at least, so that many small calls cost no more than
    // the growth of the rows would.
    const qsizetype needed = out_.size() + bytes;
    if (needed > out_.capacity())
        out_.reserve(std::max(needed, out_.capacity() + out_.capacity() / 2));
}

QByteArray TableWriter::Finish(const std::optional<TableTotal>& total)
{
    // Without sorting, or with keys that came in order, order stays 0, 1, 2 and so on, and CSV and
    // JSON hand back out_ as it stands.
    const bool moved = sorting_ && !inOrder_;
    std::vector<size_t> order(rows_.size());
    for (size_t row = 0; row < order.size(); ++row)
        order[row] = row;
    if (moved)
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return rows_[a].key < rows_[b].key; });
    const auto bytesOf = [&](size_t row) {
        // These views point into out_, so out_ must stay in place until every one of them has been
        // read.
        return QByteArrayView(out_).sliced(rows_[row].begin, rows_[row].end - rows_[row].begin);
    };
    switch (format_) {
    case OutputFormat::Csv:
        if (!moved)
            return std::move(out_);
        {
            // The head, then each row's span in key order; every span already ends in CR LF.
            QByteArray text = out_.first(head_);
            text.reserve(out_.size());
            for (const size_t row : order)
                text.append(bytesOf(row));
            return text;
        }
    case OutputFormat::Json: {
        QByteArray text;
        if (!moved) {
            text = std::move(out_);
        } else {
            text = out_.first(head_);
            text.reserve(out_.size());
            for (size_t i = 0; i < order.size(); ++i) {
                if (i > 0)
                    text += ',';
                text.append(bytesOf(order[i]));
            }
        }
        text += ']';
        if (total)
            AppendJsonTotal(text, *total, columns_);
        text += "}\n";
        return text;
    }
    case OutputFormat::Text:
        break;
    }
    const size_t count = columns_.size();
    QByteArray text;
    std::vector<QByteArray> titles;
    titles.reserve(count); // the cells look into them
    std::vector<QByteArrayView> cells(count);
    for (size_t column = 0; column < count; ++column) {
        titles.push_back(columns_[column].title.toUtf8());
        cells[column] = titles.back();
    }
    // Row never saw the total's cells, so they widen the columns here, before any line is laid
    // out.
    const std::vector<QByteArray> totals = total ? TotalCells(*total, count) : std::vector<QByteArray>();
    for (size_t column = 0; column < totals.size(); ++column)
        widths_[column] = std::max(widths_[column], CellWidth(totals[column]));
    // Estimates each line as the widths plus two bytes per column (the separators and the LF),
    // over the rows plus the title and total lines.
    qsizetype lineLength = static_cast<qsizetype>(2 * count);
    for (const qsizetype width : widths_)
        lineLength += width;
    text.reserve(lineLength * static_cast<qsizetype>(rows_.size() + 2));
    AppendTextLine(text, cells.data(), columns_, widths_);
    for (const size_t row : order) {
        qsizetype start = rows_[row].begin;
        for (size_t column = 0; column < count; ++column) {
            // Each cell of the row ends at its own LF, so the row's cells are found by walking
            // count LFs from the span's start.
            const qsizetype end = out_.indexOf('\n', start);
            cells[column] = QByteArrayView(out_).sliced(start, end - start);
            start = end + 1;
        }
        AppendTextLine(text, cells.data(), columns_, widths_);
    }
    if (!totals.empty()) {
        for (size_t column = 0; column < count; ++column)
            cells[column] = totals[column];
        AppendTextLine(text, cells.data(), columns_, widths_);
    }
    return text;
}
