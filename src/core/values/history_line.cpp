#include "core/values/history_line.h"

#include "core/values/data_name.h"
#include "core/values/layouts.h"

#include <algorithm>
#include <cstdlib>

namespace {

const char* ActionName(HistoryAction action)
{
    switch (action) {
    case HistoryAction::Post:
        return "post";
    case HistoryAction::AddClient:
        return "add-client";
    case HistoryAction::ResetClient:
        return "reset-client";
    case HistoryAction::DeleteClient:
        return "delete-client";
    case HistoryAction::AddRate:
        return "add-rate";
    case HistoryAction::ChangeRate:
        return "change-rate";
    case HistoryAction::DeleteRate:
        return "delete-rate";
    case HistoryAction::Recalculate:
        return "recalculate";
    case HistoryAction::RestoreClient:
        return "restore-client";
    case HistoryAction::Repair:
        return "repair";
    }
    return "";
}

// Quoted only when it must be (RFC 4180): a comma, a quote or a line break.
void AppendField(QByteArray& out, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    const bool plain = std::none_of(bytes.begin(), bytes.end(), [](char c) {
        return c == ',' || c == '"' || c == '\r' || c == '\n';
    });
    if (plain) {
        out += bytes;
        return;
    }
    out += '"';
    for (const char c : bytes) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

// Two places, never "-0.00": a value of the files cut to cents that reads
// as zero is zero.
void AppendAmount(QByteArray& out, const std::optional<Money>& value)
{
    if (!value)
        return;
    if (value->units < 0 && value->units > -100)
        out += "0.00";
    else
        AppendMoneyText(&out, *value);
}

} // namespace

HistoryLine RecalculationLine(const QString& fileName, const QByteArray& oldContent, Money newSum)
{
    const Money old = FirstMoneyOf(oldContent);
    HistoryLine line;
    line.action = HistoryAction::Recalculate;
    // A name of four characters or fewer is shown nowhere: its file name stands for it.
    line.client = DisplayNameOf(fileName).value_or(fileName);
    line.amount = SubtractMoney(newSum, old);
    line.charges = newSum;
    return line;
}

QByteArray HistoryActionName(HistoryAction action)
{
    return ActionName(action);
}

QString HistoryFileFor(const QString& dataFolder, const QDateTime& moment)
{
    const QDate date = moment.date();
    // The year as a name can hold it, even from a clock set far wrong.
    return dataFolder + kHistoryFolder
         + QStringLiteral("%1-%2.csv")
               .arg(std::abs(date.year()), 4, 10, QLatin1Char('0'))
               .arg(date.month(), 2, 10, QLatin1Char('0'));
}

bool IsHistoryFileName(const QByteArray& name)
{
    // At least "YYYY-MM.csv": digits, a dash, two digits.
    if (name.size() < 11 || !name.endsWith(".csv"))
        return false;
    const QByteArray stem = name.chopped(4);
    const qsizetype dash = stem.size() - 3;
    for (qsizetype i = 0; i < stem.size(); ++i) {
        const char c = stem.at(i);
        if (i == dash ? c != '-' : (c < '0' || c > '9'))
            return false;
    }
    return true;
}

QString HistoryTime(const QDateTime& moment)
{
    const int offset = moment.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return moment.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
         + (offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
         + QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QByteArray HistoryRecord(const QByteArray& time, const HistoryLine& line)
{
    QByteArray out;
    AppendHistoryRecord(&out, time, line);
    return out;
}

void AppendHistoryRecord(QByteArray* record, const QByteArray& time, const HistoryLine& line)
{
    QByteArray& out = *record;
    out += time;
    out += ',';
    out += ActionName(line.action);
    out += ',';
    AppendField(out, line.client);
    out += ',';
    AppendField(out, line.staff);
    out += ',';
    if (line.minutes)
        out += QByteArray::number(static_cast<qlonglong>(*line.minutes));
    out += ',';
    AppendAmount(out, line.amount);
    out += ',';
    AppendAmount(out, line.charges);
    out += ',';
    AppendAmount(out, line.total);
    if (!line.worked.isEmpty()) {
        out += ',';
        out += line.worked;
    }
    out += "\r\n";
}
