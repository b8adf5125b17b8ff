/*
 * Turns a whole Table held in memory into the bytes a command prints, in the layout FormatTable
 * picks. The text layout first gathers every line (titles, rows passed through OneLineText, and
 * the optional total), so that each column's width is its widest cell over all of them, and only
 * then pads and joins them. CSV and JSON are written in one pass, each cell escaped through
 * CsvField or JsonString. CSV leaves out the total; JSON puts it after the rows array.
 */
#include "cli/table_output.h"

#include "core/reading/listing.h"

#include <algorithm>

namespace {

// Amount columns are set to the right and the others to the left; leftJustified and rightJustified
// never cut a longer text, though AsText's widths are never smaller than its cells.
QString Padded(const QString& text, qsizetype width, bool right)
{
    return right ? text.rightJustified(width, QLatin1Char(' '))
                 : text.leftJustified(width, QLatin1Char(' '));
}

// A total's line: its other columns' totals in their places, the rest empty.
QStringList ColumnTotals(const TableTotal& total, qsizetype count)
{
    QStringList cells = total.columns;
    // resize pads with empty strings when the total has fewer cells than the table has columns,
    // and drops any beyond them.
    cells.resize(count);
    return cells;
}

QByteArray AsText(const Table& table)
{
    const qsizetype count = static_cast<qsizetype>(table.columns.size());
    // Widths start at zero and end as the longest cell of each column over the titles, rows and
    // total, counted in UTF-16 code units (QString::size).
    std::vector<qsizetype> widths(static_cast<size_t>(count), 0);
    const auto widen = [&](qsizetype column, const QString& text) {
        widths[static_cast<size_t>(column)] =
            std::max(widths[static_cast<size_t>(column)], text.size());
    };
    std::vector<QStringList> lines;
    QStringList titles;
    for (const TableColumn& column : table.columns)
        titles.append(column.title);
    lines.push_back(titles);
    for (const QStringList& row : table.rows) {
        QStringList cells;
        for (const QString& cell : row)
            cells.append(OneLineText(cell));
        lines.push_back(cells);
    }
    if (table.total) {
        QStringList cells = ColumnTotals(*table.total, count);
        cells.front() = table.total->label;
        cells.back() = table.total->amount;
        // With one column the label and the amount share one cell, so they are joined two blanks
        // apart: "Total" and "42.00" give "Total  42.00".
        if (count == 1)
            cells.front() = table.total->label + QStringLiteral("  ") + table.total->amount;
        lines.push_back(cells);
    }
    for (const QStringList& line : lines)
        for (qsizetype column = 0; column < count && column < line.size(); ++column)
            widen(column, line.at(column));
    QString text;
    for (const QStringList& line : lines) {
        QString out;
        for (qsizetype column = 0; column < count; ++column) {
            if (column > 0)
                out += QStringLiteral("  ");
            // For example, columns Client (text) and Bill (amount) with the row Ann, 12.50 get
            // widths 6 and 5, which gives "Ann   ", two blanks, then "12.50".
            out += Padded(column < line.size() ? line.at(column) : QString(),
                          widths[static_cast<size_t>(column)],
                          table.columns[static_cast<size_t>(column)].amount);
        }
        // Trims the padding of a left-set last column, or of empty trailing cells, so that no line
        // ends in blanks.
        while (out.endsWith(QLatin1Char(' ')))
            out.chop(1);
        text += out + QLatin1Char('\n');
    }
    return text.toUtf8();
}

QByteArray AsCsv(const Table& table)
{
    // Written in place: a line's fields are never gathered on their own.
    QString text;
    const auto line = [&text](const QStringList& cells) {
        for (qsizetype cell = 0; cell < cells.size(); ++cell) {
            if (cell > 0)
                text += QLatin1Char(',');
            // A row is written with as many fields as it holds; it is not padded to the number of
            // columns.
            text += CsvField(cells.at(cell));
        }
        text += QLatin1StringView("\r\n");
    };
    QStringList keys;
    for (const TableColumn& column : table.columns)
        keys.append(column.key);
    line(keys);
    for (const QStringList& row : table.rows)
        line(row);
    return text.toUtf8();
}

// A cell as JSON: null where it does not apply (empty), else an amount as
// the number it is or a text as a string.
QString JsonValue(const QString& cell, bool amount)
{
    if (cell.isEmpty())
        return QStringLiteral("null");
    // An amount cell is copied unquoted, so its text must already read as a JSON number, such as
    // 12.50.
    return amount ? cell : JsonString(cell);
}

QByteArray AsJson(const Table& table)
{
    QString text = QStringLiteral("{");
    // Each field is followed by a comma because the rows key always comes next; an empty field
    // text becomes null.
    for (const auto& [key, value] : table.fields)
        text += JsonString(key) + QLatin1Char(':') + JsonValue(value, false) + QLatin1Char(',');
    text += JsonString(table.rowsKey) + QStringLiteral(":[");
    for (size_t row = 0; row < table.rows.size(); ++row) {
        text += row > 0 ? QStringLiteral(",\n{") : QStringLiteral("\n{");
        for (size_t column = 0; column < table.columns.size(); ++column) {
            const TableColumn& heading = table.columns[column];
            // QStringList::value gives an empty string past the end of a short row, and JsonValue
            // turns that into null.
            const QString cell = table.rows[row].value(static_cast<qsizetype>(column));
            if (column > 0)
                text += QLatin1Char(',');
            text += JsonString(heading.key) + QLatin1Char(':') + JsonValue(cell, heading.amount);
        }
        text += QLatin1Char('}');
    }
    text += QStringLiteral("]");
    if (table.total) {
        const auto number = [](const QString& amount) {
            return amount.isEmpty() ? QStringLiteral("null") : amount;
        };
        // Only the middle totals are written: index 0 is the label's place, the last index is the
        // amount's, and a total standing in the table's last column is skipped. With four columns
        // and four totals, total_ of columns 1 and 2 are written.
        for (qsizetype column = 1; column + 1 < table.total->columns.size(); ++column)
            if (column + 1 < static_cast<qsizetype>(table.columns.size()))
                text += QLatin1Char(',')
                      + JsonString(QStringLiteral("total_")
                                   + table.columns[static_cast<size_t>(column)].key)
                      + QLatin1Char(':') + number(table.total->columns.at(column));
        text += QLatin1Char(',') + JsonString(table.total->key) + QLatin1Char(':')
              + number(table.total->amount);
    }
    text += QStringLiteral("}\n");
    return text.toUtf8();
}

} // namespace

QString CsvField(const QString& text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"'))
        && !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
        return text;
    // For example, a"b becomes "a""b"; a text that holds none of the four characters comes back
    // unchanged.
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString JsonString(const QString& text)
{
    QString out = QStringLiteral("\"");
    for (const QChar ch : text) {
        const char16_t code = ch.unicode();
        if (code == u'"')
            out += QStringLiteral("\\\"");
        else if (code == u'\\')
            out += QStringLiteral("\\\\");
        else if (code < 0x20 || code == 0x2028 || code == 0x2029)
            out += QStringLiteral("\\u%1").arg(int(code), 4, 16, QLatin1Char('0'));
        else
            out += ch;
    }
    return out + QLatin1Char('"');
}

QByteArray FormatTable(const Table& table, OutputFormat format)
{
    switch (format) {
    case OutputFormat::Csv:
        return AsCsv(table);
    case OutputFormat::Json:
        return AsJson(table);
    // Text falls out of the switch to the return below, which also serves any value outside the
    // three.
    case OutputFormat::Text:
        break;
    }
    return AsText(table);
}
