/*
 * Builds comparable snapshots of a data folder and checks the rules the stored files must keep.
 * TakeSnapshot reads every file through SnapshotOf, then renames archived accounts and history
 * month files to indices sorted by content, with history times masked, so runs at different
 * moments compare equal. BrokenRules checks lengths, each account header against its records and
 * Tot.dat against the sum of headers. HistoryProblems then compares the last history lines with
 * the values ValueOf reads. Difference prints differing keys in hex for failure messages.
 */
#include "data_folder.h"

#include "core/values/history_line.h"
#include "core/values/layouts.h"
#include "support/file_layouts.h"
#include "support/ui_helpers.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace {

// HistoryProblems requires the first field to equal this mark, so a line whose time did not have
// the expected form is reported as damaged.
const QByteArray kTimeMark = "<time>";

// A month's history with each line's time replaced by kTimeMark where it
// has the form of one; anything else is left to show.
QByteArray WithoutTimes(const QByteArray& history)
{
    // A date, 'T', a time to the second and a signed hh:mm offset. The pattern is static, so it is
    // compiled only once.
    static const QRegularExpression time(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}[+-]\\d{2}:\\d{2}$"));
    QList<QByteArray> lines = history.split('\n');
    for (QByteArray& line : lines) {
        // The time is the first field. A line with no comma (-1) or an empty first field (0) keeps
        // its text.
        const qsizetype comma = line.indexOf(',');
        if (comma > 0 && time.match(QString::fromLatin1(line.left(comma))).hasMatch())
            line = kTimeMark + line.mid(comma);
    }
    // Splitting and joining on '\n' keeps each '\r' with its line, so the CRLF endings survive.
    return lines.join('\n');
}

// The fields of one CSV line (RFC 4180), its line break cut off; nullopt
// for a line whose quotes do not close.
std::optional<QStringList> CsvFields(const QByteArray& line)
{
    QStringList fields;
    QByteArray field;
    bool quoted = false;
    // Inside quotes, a doubled quote yields one quote and a comma is plain text. For example,
    // a,"b,""c""" gives the fields a and b,"c".
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char c = line.at(i);
        if (quoted) {
            if (c != '"')
                field += c;
            else if (i + 1 < line.size() && line.at(i + 1) == '"')
                field += line.at(++i);
            else
                quoted = false;
        } else if (c == '"') {
            // A quote outside quotes opens quoting even in mid-field, so x"y" gives xy.
            quoted = true;
        } else if (c == ',') {
            fields << QString::fromUtf8(field);
            field.clear();
        } else {
            field += c;
        }
    }
    // A quote left open means the line was cut or damaged.
    if (quoted)
        return std::nullopt;
    // The last field is always added, so an empty line gives one empty field and "a," gives two.
    fields << QString::fromUtf8(field);
    return fields;
}

// Cents of an amount field as the history writes it ("-12.50").
std::optional<qint64> CentsOf(const QString& field)
{
    // Exactly two decimals are required; "12.5" or "12" give nullopt. Removing the dot turns
    // "-12.50" into -1250 cents.
    static const QRegularExpression amount(QStringLiteral("^-?\\d+\\.\\d{2}$"));
    if (!amount.match(field).hasMatch())
        return std::nullopt;
    QString digits = field;
    digits.remove('.');
    return digits.toLongLong();
}

// What of the history disagrees with the files of `files`.
QStringList HistoryProblems(const Snapshot& files)
{
    QStringList broken;
    // Later lines overwrite earlier ones, following the snapshot's key order over the history#
    // files.
    QMap<QString, QString> lastCharges; // client -> its last line's charges
    QString lastTotal;
    bool lines = false;
    for (auto it = files.begin(); it != files.end(); ++it) {
        if (!it.key().startsWith("history#"))
            continue;
        const QByteArray& bytes = it.value();
        // A file that lacks the header or the final CRLF is reported once, and none of its lines
        // are read.
        if (!bytes.startsWith(kHistoryHeader) || !bytes.endsWith("\r\n")) {
            broken << QStringLiteral("%1 is not a whole history file").arg(it.key());
            continue;
        }
        QList<QByteArray> rows = bytes.mid(kHistoryHeader.size()).split('\n');
        rows.removeLast(); // what follows the last line break: nothing
        for (const QByteArray& line : rows) {
            const std::optional<QStringList> fields =
                line.endsWith('\r') ? CsvFields(line.chopped(1)) : std::nullopt;
            // Eight fields are expected: 2 is the client, 6 its charges, 7 the total.
            if (!fields || fields->size() != 8 || fields->at(0) != QString::fromLatin1(kTimeMark)) {
                broken << QStringLiteral("%1: a damaged line \"%2\"").arg(it.key(), line);
                continue;
            }
            lines = true;
            // A line with no client updates only the total.
            if (!fields->at(2).isEmpty())
                lastCharges[fields->at(2)] = fields->at(6);
            lastTotal = fields->at(7);
        }
    }
    // With no readable line there is nothing to compare against, as in the fixture before any
    // action.
    if (!lines)
        return broken;
    for (auto it = lastCharges.begin(); it != lastCharges.end(); ++it) {
        const QString account = QStringLiteral("Clients/%1.dat").arg(it.key());
        // Empty charges mean no account file may exist; otherwise the file must exist and its
        // cents must match. Units divide by 100 to give cents, so "-12.50" matches -125000 units.
        if (it.value().isEmpty() != !files.contains(account)
            || (!it.value().isEmpty() && CentsOf(it.value()) != ValueOf(files, account) / 100))
            broken << QStringLiteral("the history says %1 holds \"%2\", the files %3")
                          .arg(account, it.value(),
                               files.contains(account)
                                   ? FormatMoney(Money::FromUnits(ValueOf(files, account)))
                                   : QStringLiteral("no account"));
    }
    // A malformed or empty total gives nullopt, which never equals a value.
    if (CentsOf(lastTotal) != ValueOf(files, "Tot.dat") / 100)
        broken << QStringLiteral("the history's total is \"%1\", Tot.dat %2")
                      .arg(lastTotal, FormatMoney(Money::FromUnits(ValueOf(files, "Tot.dat"))));
    return broken;
}

bool IsTemporary(const QString& relative)
{
    // Without a slash lastIndexOf gives -1, so the whole path is the name.
    const QString name = relative.mid(relative.lastIndexOf('/') + 1);
    return name == ".replacing.tmp" || name == ".creating.tmp" || name == ".journal.tmp"
        || relative.startsWith("Clients/.recalc/");
}

} // namespace

Snapshot TakeSnapshot(const QString& dataFolder, const QStringList& bySize, bool throughLinks)
{
    Snapshot files;
    QList<QByteArray> archived, histories;
    const Snapshot all =
        SnapshotOf(dataFolder, {.folders = false, .throughLinks = throughLinks, .bySize = bySize});
    for (auto it = all.begin(); it != all.end(); ++it) {
        const QString& relative = it.key();
        // The bySize list is checked first, so a listed file keeps its own path even under the
        // archive or history folders.
        if (bySize.contains(relative))
            files.insert(relative, it.value());
        else if (relative.startsWith("Clients/.archive/") && !IsTemporary(relative))
            archived.append(it.value());
        else if (relative.startsWith(".history/") && relative.endsWith(".csv"))
            histories.append(WithoutTimes(it.value()));
        else
            files.insert(relative, it.value());
    }
    // Sorting by content makes the index independent of the time-bearing names.
    std::sort(archived.begin(), archived.end());
    for (int i = 0; i < archived.size(); ++i)
        files.insert(QStringLiteral("archive#%1").arg(i), archived.at(i));
    std::sort(histories.begin(), histories.end());
    for (int i = 0; i < histories.size(); ++i)
        files.insert(QStringLiteral("history#%1").arg(i), histories.at(i));
    return files;
}

Snapshot WithoutTemporaries(const Snapshot& files)
{
    Snapshot kept;
    for (auto it = files.begin(); it != files.end(); ++it) {
        if (!IsTemporary(it.key()))
            kept.insert(it.key(), it.value());
    }
    return kept;
}

void WriteFixture(const QString& dataFolder)
{
    // mkpath also makes the missing parents. dataFolder must end with '/'.
    QDir().mkpath(dataFolder + "Clients");
    QDir().mkpath(dataFolder + "Staff");
    // Acme's header, 9500 cents, equals 7500 + 2000 from its records. The total is 9500 + 0 + 1250
    // = 10750.
    WriteFileBytes(dataFolder + "Clients/Acme.dat",
                   EncodeMoney(Cents(9500)) + ChargeRecordBytes("Design", 60, 7500) + ChargeRecordBytes("Admin", 20, 2000));
    WriteFileBytes(dataFolder + "Clients/Beta.dat", EncodeMoney(Money{}));
    WriteFileBytes(dataFolder + "Clients/Gamma.dat",
                   EncodeMoney(Cents(1250)) + ChargeRecordBytes("Admin", 12, 1250));
    WriteFileBytes(dataFolder + "Staff/Design.dat", EncodeMoney(Cents(7500)));
    WriteFileBytes(dataFolder + "Staff/Admin.dat", EncodeMoney(Cents(6000)));
    WriteFileBytes(dataFolder + "Tot.dat", EncodeMoney(Cents(10750)));
}

void WriteRecalculationFixture(const QString& dataFolder)
{
    WriteFixture(dataFolder);
    // This overwrites the fixture's files.
    WriteFileBytes(dataFolder + "Staff/Design.dat", EncodeMoney(Cents(8000)));
    WriteFileBytes(dataFolder + "Staff/Old.dat", QByteArray());
    WriteFileBytes(dataFolder + "Clients/Beta.dat", EncodeMoney(Cents(500)) + ChargeRecordBytes("Old", 30, 500));
    // The total becomes 9500 + 500 + 1250 = 11250.
    WriteFileBytes(dataFolder + "Tot.dat", EncodeMoney(Cents(11250)));
}

QStringList BrokenRules(const Snapshot& files, const QStringList& emptyRates)
{
    QStringList broken;
    // This sums the headers of the account files whose length is valid, for the Tot.dat check.
    qint64 headers = 0;
    for (auto it = files.begin(); it != files.end(); ++it) {
        const QByteArray& bytes = it.value();
        // A hidden name at any depth is a leftover, checked before the folder rules. History
        // months escape this check only because they were renamed to history#.
        if (it.key().startsWith('.') || it.key().contains("/.")) {
            broken << QStringLiteral("%1 is left in the data folder").arg(it.key());
        } else if (it.key().startsWith("Clients/")) {
            if (bytes.size() < kClientHeaderBytes
                || (bytes.size() - kClientHeaderBytes) % kRecordBytes != 0) {
                broken << QStringLiteral("%1 is %2 bytes long").arg(it.key()).arg(bytes.size());
                // A file of the wrong length is not decoded and adds nothing to headers, so
                // Tot.dat is then reported as well.
                continue;
            }
            const ClientAccountFile account = DecodeClientAccountFile(bytes);
            qint64 sum = 0;
            for (const ChargeRecord& record : account.records)
                sum += record.amount.units;
            if (sum != account.chargesToDate.units)
                broken << QStringLiteral("%1: header %2, records %3")
                              .arg(it.key())
                              .arg(account.chargesToDate.units)
                              .arg(sum);
            headers += account.chargesToDate.units;
        } else if (it.key().startsWith("Staff/") || it.key() == "Tot.dat") {
            // An empty rate file is allowed only if it is listed in emptyRates.
            if (bytes.size() != kMoneyBytes && !(bytes.isEmpty() && emptyRates.contains(it.key())))
                broken << QStringLiteral("%1 is %2 bytes long").arg(it.key()).arg(bytes.size());
        } else if (!it.key().startsWith("archive#") && !it.key().startsWith("history#")) {
            broken << QStringLiteral("%1 is left in the data folder").arg(it.key());
        }
    }
    broken << HistoryProblems(files);
    if (!files.contains("Tot.dat"))
        broken << QStringLiteral("Tot.dat is missing");
    else if (files.value("Tot.dat").size() == kMoneyBytes
             && DecodeMoney(files.value("Tot.dat")).units != headers)
        broken << QStringLiteral("Tot.dat %1, headers %2")
                      .arg(DecodeMoney(files.value("Tot.dat")).units)
                      .arg(headers);
    return broken;
}

qint64 ValueOf(const Snapshot& files, const QString& path, bool* found)
{
    const QByteArray bytes = files.value(path);
    if (found)
        *found = files.contains(path);
    // A file shorter than the money field reads as 0, just as a missing one does; only `found`
    // tells them apart.
    return bytes.size() >= kMoneyBytes ? DecodeMoney(bytes).units : 0;
}

QString Difference(const Snapshot& a, const Snapshot& b)
{
    QStringList lines;
    QStringList keys = a.keys() + b.keys();
    keys.removeDuplicates();
    for (const QString& key : keys) {
        // The contains test is needed because a missing key reads as empty, the same as an empty
        // file.
        if (a.value(key) != b.value(key) || a.contains(key) != b.contains(key))
            lines << QStringLiteral("%1: %2 / %3")
                         .arg(key,
                              a.contains(key) ? QString::fromLatin1(a.value(key).toHex()) : "-",
                              b.contains(key) ? QString::fromLatin1(b.value(key).toHex()) : "-");
    }
    return lines.join("; ");
}
