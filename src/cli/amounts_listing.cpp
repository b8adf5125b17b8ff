#include "cli/amounts_listing.h"

#include "cli/table_writer.h"
#include "core/values/ansi_text.h"
#include "core/values/data_name.h"
#include "core/values/data_set_names.h"
#include "core/values/layouts.h"

#include <QFile>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Whether a file's name is longer than four characters; UTF-8 takes at most
// three bytes for a UTF-16 code unit, so only short names need decoding.
bool HasShownName(QByteArrayView raw)
{
    return raw.size() > 3 * kDataSuffixChars
        || DisplayNameOf(QFile::decodeName(raw.toByteArray())).has_value();
}

// The name a file shows in UTF-8; `own` keeps what had to be made anew.
QByteArrayView ShownName(QByteArrayView raw, QByteArray* own)
{
    if (IsAscii(raw))
        return raw.chopped(kDataSuffixChars);
    *own = DisplayNameOf(QFile::decodeName(raw.toByteArray()))->toUtf8();
    return *own;
}

void AppendMoney(QByteArray& out, Money value)
{
    for (const QChar ch : FormatMoney(value))
        out += static_cast<char>(ch.unicode());
}

// The rows and the total as the text layout shows them: the columns as wide
// as their widest cell, found by a first pass over the names and amounts.
QByteArray AsText(const ListedNames& files, const std::vector<std::pair<qsizetype, Money>>& rows,
                  const AmountsHeadings& headings, Money total)
{
    const std::vector<TableColumn> columns{headings.name, headings.amount};
    const QByteArray label = headings.totalLabel.toUtf8();
    QByteArray totalText;
    AppendMoney(totalText, total);
    std::vector<qsizetype> widths{std::max(headings.name.title.size(), headings.totalLabel.size()),
                                  std::max(headings.amount.title.size(), totalText.size())};
    QByteArray own;
    QByteArray cell;
    for (const auto& [file, value] : rows) {
        cell.clear();
        AppendOneLineCell(cell, ShownName(files.Raw(file), &own));
        widths[0] = std::max(widths[0], CellWidth(cell));
        cell.clear();
        AppendMoney(cell, value);
        widths[1] = std::max(widths[1], cell.size());
    }
    QByteArray text;
    text.reserve((widths[0] + widths[1] + 3) * static_cast<qsizetype>(rows.size() + 2));
    const QByteArray titles[] = {headings.name.title.toUtf8(), headings.amount.title.toUtf8()};
    QByteArrayView cells[] = {titles[0], titles[1]};
    AppendTextLine(text, cells, columns, widths);
    QByteArray amount;
    for (const auto& [file, value] : rows) {
        cell.clear();
        AppendOneLineCell(cell, ShownName(files.Raw(file), &own));
        amount.clear();
        AppendMoney(amount, value);
        cells[0] = cell;
        cells[1] = amount;
        AppendTextLine(text, cells, columns, widths);
    }
    cells[0] = label;
    cells[1] = totalText;
    AppendTextLine(text, cells, columns, widths);
    return text;
}

} // namespace

QByteArray ListedAmountsOutput(const CommittedView& view, const QString& folder,
                               const AmountsHeadings& headings, OutputFormat format)
{
    ListedNames files = view.ListedFiles(folder);
    files.KeepIf(HasShownName);
    // CSV and JSON are written as each header is read; the text layout
    // keeps each row's file and value until the widths are known.
    QByteArray out;
    std::vector<std::pair<qsizetype, Money>> rows;
    switch (format) {
    case OutputFormat::Csv:
        AppendCsvField(out, headings.name.key.toUtf8());
        out += ',';
        AppendCsvField(out, headings.amount.key.toUtf8());
        out += "\r\n";
        break;
    case OutputFormat::Json:
        out += '{';
        AppendJsonString(out, headings.rowsKey.toUtf8());
        out += ":[";
        break;
    case OutputFormat::Text:
        rows.reserve(static_cast<size_t>(files.size()));
        break;
    }
    const QByteArray nameKey = JsonString(headings.name.key).toUtf8();
    const QByteArray amountKey = JsonString(headings.amount.key).toUtf8();
    qsizetype count = 0;
    QByteArray own;
    view.ForEachHead(folder, files, [&](qsizetype file, const DataEntry& head) {
        if (head.kind != DataEntry::Kind::File)
            return; // gone since the folder was read
        const Money value = FirstMoneyOf(head.bytes);
        switch (format) {
        case OutputFormat::Csv:
            AppendCsvField(out, ShownName(files.Raw(file), &own));
            out += ',';
            AppendMoney(out, value);
            out += "\r\n";
            break;
        case OutputFormat::Json:
            out += count > 0 ? ",\n{" : "\n{";
            out += nameKey;
            out += ':';
            AppendJsonString(out, ShownName(files.Raw(file), &own));
            out += ',';
            out += amountKey;
            out += ':';
            AppendMoney(out, value);
            out += '}';
            break;
        case OutputFormat::Text:
            rows.emplace_back(file, value);
            break;
        }
        ++count;
    });
    const Money total = FirstMoneyOf(view.Look(kTotalFileName, kMoneyBytes).bytes);
    switch (format) {
    case OutputFormat::Csv:
        return out; // the total is the text's and JSON's alone
    case OutputFormat::Json:
        out += "],";
        AppendJsonString(out, headings.totalKey.toUtf8());
        out += ':';
        AppendMoney(out, total);
        out += "}\n";
        return out;
    case OutputFormat::Text:
        break;
    }
    return AsText(files, rows, headings, total);
}
