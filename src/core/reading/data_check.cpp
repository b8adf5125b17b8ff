/*
 * Judges a DataFolderImage that was already read, so no file is touched here, and turns each
 * broken rule into a DataProblem appended to one shared vector. CheckDataFolder sets the order:
 * Tot.dat, then each of the clients and staff folders (sorted into folder order, checked entry by
 * entry, then followed by its letter-case notices), then the journal state, damaged journals and
 * leftovers, then the history. Because every check appends, the order of calls is the order of the
 * findings. Where a right value can be worked out, the problem carries it as the mend's value: the
 * records' sum for an account header, the listed headers' sum for Tot.dat.
 */
#include "core/reading/data_check.h"

#include "core/disk/folder_listing.h"
#include "core/journal/journal_format.h"
#include "core/reading/history_reading.h"
#include "core/values/charge_records.h"
#include "core/values/data_name.h"
#include "core/values/data_path.h"
#include "core/values/layouts.h"

#include <QFile>
#include <QHash>

#include <algorithm>

namespace {

using Kind = DataEntry::Kind;
using Mend = DataProblem::Mend;

const QString kDataSuffix = QStringLiteral(".dat");

// Weight stays Damage here; a notice must set its weight afterwards, as NoteSameFileNames does.
DataProblem Problem(const QString& file, const QString& reason, Mend mend = Mend::None,
                    Money value = Money{})
{
    return DataProblem{file, reason, mend, value};
}

// The decoded name is only for the text of a problem and for sorting; whether the program lists a
// name is decided on the raw bytes by ListedFileName.
QString NameOf(const QByteArray& raw)
{
    return QFile::decodeName(raw);
}

// Why the program could not have made this entry of the clients or staff
// folder under this name, or as this kind of thing; "" when it could.
QString EntryFault(const DataEntry& checked, EntryKind kind)
{
    // The name is judged before the kind, so a name that is not valid UTF-8 is reported whatever
    // stands there. Missing falls through with File and is judged on its name alone. For example,
    // "Smith.txt" gets the suffix sentence, while "Smith.dat" is passed on to CheckDataName as
    // "Smith".
    const std::optional<QString> name = LosslessFileName(checked.name);
    if (!name)
        return QStringLiteral("Its name is not valid UTF-8: the program does not list it.");
    switch (checked.kind) {
    case Kind::Link:
        return QStringLiteral("A link stands in a data file's place: the program does not "
                              "follow it.");
    case Kind::Folder:
    case Kind::Other:
        return QStringLiteral("It is not a regular file: the program does not list it.");
    case Kind::Missing:
    case Kind::File:
        break;
    }
    if (!name->endsWith(kDataSuffix))
        return QStringLiteral("Its name does not end in \".dat\", as every name the program "
                              "writes does.");
    return CheckDataName(name->chopped(kDataSuffix.size()), kind).sentence();
}

// A cut file stops here with no mend, since a header cannot be rebuilt from records that do not
// divide evenly.
void CheckAccount(const QString& file, const DataEntry& account, std::vector<DataProblem>& out)
{
    const qint64 length = account.length;
    if (!IsWholeAccount(length)) {
        out.push_back(Problem(file,
                       QStringLiteral("It is %1 bytes long, not 8 bytes and whole %2-byte "
                                      "records: a record is cut.")
                           .arg(length)
                           .arg(kRecordBytes)));
        return;
    }
    // The sum starts at zero and turns nullopt at the first addition that does not fit; the guard
    // keeps it nullopt for the rest of the walk, so a later record cannot bring a value back.
    std::optional<Money> sum = Money{};
    ForEachChargeRecord(account.bytes, [&sum](const StoredRecord& record) {
        if (sum)
            sum = AddMoney(*sum, record.amount);
    });
    if (!sum) {
        out.push_back(Problem(file, QStringLiteral("The sum of its records is too large for an "
                                            "amount.")));
        return;
    }
    const Money header = FirstMoneyOf(account.bytes);
    // A mismatch offers Mend::Header with the records' sum: a header of 90 over records of 40 and
    // 60 is reported with the value 100.
    if (header != *sum)
        out.push_back(Problem(file,
                       QStringLiteral("Its charges to date are %1, the sum of its records %2.")
                           .arg(FormatMoney(header), FormatMoney(*sum)),
                       Mend::Header, *sum));
}

// A rate file is only checked for its length; its amount cannot be derived from anything, so no
// mend is offered.
void CheckRate(const QString& file, const DataEntry& rate, std::vector<DataProblem>& out)
{
    if (rate.length != kMoneyBytes)
        out.push_back(Problem(file, QStringLiteral("It is %1 bytes long, not 8.").arg(rate.length)));
}

// "a", "b" and "c": names quoted and listed as a sentence does.
QString QuotedList(const QStringList& names)
{
    // It expects two or more names, which is all NoteSameFileNames passes. Two names give "\"a\"
    // and \"b\"".
    QStringList quoted;
    for (const QString& name : names)
        quoted.append(QLatin1Char('"') + name + QLatin1Char('"'));
    const QString last = quoted.takeLast();
    return quoted.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

// `entries` in folder order.
void NoteSameFileNames(const QString& folder, const std::vector<DataEntry>& entries,
                       std::vector<DataProblem>& out)
{
    // Non-ASCII letters set apart names that differ only in ASCII case, so a
    // group need not stand together in folder order.
    QHash<QString, QStringList> groups;
    // The QHash alone would give the groups in no fixed order; this list makes the notices come
    // out in the order of each group's first name.
    QStringList keys; // in the order of each group's first name
    for (const DataEntry& checked : entries) {
        // Names the program does not list cannot clash in its eyes, so they join no group.
        const std::optional<QString> name = ListedFileName(checked.name, checked.kind == Kind::File);
        if (!name)
            continue;
        const QString key = SameFileNameKey(*name);
        QStringList& group = groups[key];
        if (group.isEmpty())
            keys.append(key);
        group.append(*name);
    }
    for (const QString& key : keys) {
        const QStringList& group = groups.value(key);
        // A key with a single name is no clash.
        if (group.size() < 2)
            continue;
        DataProblem notice = Problem(folder,
                                     QStringLiteral("%1 differ only in letter case: where "
                                                    "letter case is ignored they are one file, "
                                                    "and a copy keeps only one of them; rename "
                                                    "all but one before the data set moves to "
                                                    "such a file system.")
                                         .arg(QuotedList(group)));
        // Marked as a notice, it leaves IsSound true and is never mended.
        notice.weight = DataProblem::Weight::Notice;
        out.push_back(notice);
    }
}

// The entries are taken by value, so sorting leaves the image as it was. The sort gives the
// problems in name order and hands NoteSameFileNames its entries in folder order.
void CheckFolder(const QString& folder, std::vector<DataEntry> entries, bool accounts,
                 std::vector<DataProblem>& out)
{
    std::sort(entries.begin(), entries.end(), [](const DataEntry& a, const DataEntry& b) {
        return FolderOrderLess(NameOf(a.name), NameOf(b.name));
    });
    for (const DataEntry& checked : entries) {
        const QString file = folder + NameOf(checked.name);
        // Client names are checked by the clients' rules and staff names by the rates' rules.
        if (const QString fault =
                EntryFault(checked, accounts ? EntryKind::Client : EntryKind::Rate);
            !fault.isEmpty())
            out.push_back(Problem(file, fault));
        // What cannot be reached by its name was not read.
        if (checked.kind != Kind::File || !LosslessFileName(checked.name))
            continue;
        if (accounts)
            CheckAccount(file, checked, out);
        else
            CheckRate(file, checked, out);
    }
    // This runs after the loop so that a folder's notices follow its files' problems.
    NoteSameFileNames(folder, entries, out);
}

// The sum is worked out first, so a missing or wrong-length Tot.dat can still offer Mend::Total.
// When the sum does not fit, the mend is None and the value is left zero.
void CheckTotal(const DataFolderImage& image, std::vector<DataProblem>& out)
{
    const std::optional<Money> sum = SumOfListedHeaders(image.clients);
    const Mend mend = sum ? Mend::Total : Mend::None;
    const Money expected = sum.value_or(Money{});
    switch (image.total.kind) {
    case Kind::Missing:
        out.push_back(Problem(kTotalFileName, QStringLiteral("It is missing."), mend, expected));
        return;
    // A link, a folder or anything else in its place gets no mend.
    case Kind::Link:
        out.push_back(Problem(kTotalFileName, QStringLiteral("A link stands in a data file's place: "
                                                      "the program does not follow it.")));
        return;
    case Kind::Folder:
    case Kind::Other:
        out.push_back(Problem(kTotalFileName, QStringLiteral("It is not a regular file.")));
        return;
    case Kind::File:
        break;
    }
    // The amount is read before the length is checked, but it is only used in the last branch,
    // where the length is right.
    const Money total = FirstMoneyOf(image.total.bytes);
    if (image.total.length != kMoneyBytes)
        out.push_back(Problem(kTotalFileName,
                       QStringLiteral("It is %1 bytes long, not 8.").arg(image.total.length),
                       mend, expected));
    else if (!sum)
        out.push_back(Problem(kTotalFileName, QStringLiteral("The sum of the accounts' charges to date "
                                                      "is too large for an amount.")));
    else if (total != *sum)
        out.push_back(Problem(kTotalFileName,
                       QStringLiteral("The total outstanding is %1, the sum of the accounts' "
                                      "charges to date %2.")
                           .arg(FormatMoney(total), FormatMoney(*sum)),
                       Mend::Total, *sum));
}

void CheckHistory(const ViewedHistory& history, std::vector<DataProblem>& out)
{
    // A missing folder and a real folder both go on to the months; anything else stops the history
    // check with a single problem.
    switch (history.folder) {
    case Kind::Missing:
    case Kind::Folder:
        break;
    case Kind::Link:
        out.push_back(Problem(HistoryFolderPath(),
                              QStringLiteral("A link stands in the history folder's place: the "
                                             "program does not follow it, so no history is read "
                                             "or written and every writing action is refused; "
                                             "it is left for a person.")));
        return;
    case Kind::File:
    case Kind::Other:
        out.push_back(Problem(HistoryFolderPath(),
                              QStringLiteral("It is not a folder, so no history is read or "
                                             "written and every writing action is refused; it "
                                             "is left for a person.")));
        return;
    }
    // Each month that is not a regular file gets a problem and is skipped. Nothing in the history
    // is ever given a mend.
    for (const ViewedHistoryMonth& month : history.months) {
        if (month.kind == Kind::Link) {
            out.push_back(Problem(month.file,
                                  QStringLiteral("A link stands in a history file's place: the "
                                                 "program does not follow it, so the month's "
                                                 "history is not read and every writing action "
                                                 "in that month is refused; it is left for a "
                                                 "person.")));
            continue;
        }
        if (month.kind != Kind::File) {
            out.push_back(Problem(month.file,
                                  QStringLiteral("It is not a regular file, so the month's "
                                                 "history is not read and every writing action "
                                                 "in that month is refused; it is left for a "
                                                 "person.")));
            continue;
        }
        // Only whether each line can be read matters here, so the entries are dropped and each bad
        // line is reported by the number that ScanHistory gives.
        ScanHistory(month.bytes, [](const HistoryEntry&) {}, [&](int line) {
            out.push_back(Problem(month.file, QStringLiteral("Line %1 is not a whole history line "
                                                             "(cut, or a field that does not read); "
                                                             "it is left for a person.")
                                                  .arg(line)));
        });
    }
}

} // namespace

// It uses the same ListedFileName filter as NoteSameFileNames. An empty list gives zero, and
// headers of 5 and 7 give 12. It returns nullopt at the first addition that does not fit, without
// looking at the rest.
std::optional<Money> SumOfListedHeaders(const std::vector<DataEntry>& clients)
{
    Money sum{};
    for (const DataEntry& checked : clients) {
        if (!ListedFileName(checked.name, checked.kind == Kind::File))
            continue; // not listed, so not counted by the program
        const std::optional<Money> added = AddMoney(sum, FirstMoneyOf(checked.bytes));
        if (!added)
            return std::nullopt;
        sum = *added;
    }
    return sum;
}

// The findings are sound when every one of them is a notice, so an empty list is sound because 0
// equals 0.
bool IsSound(const std::vector<DataProblem>& findings)
{
    return NoticeCount(findings) == qsizetype(findings.size());
}

qsizetype NoticeCount(const std::vector<DataProblem>& findings)
{
    return std::count_if(findings.begin(), findings.end(), [](const DataProblem& found) {
        return found.weight == DataProblem::Weight::Notice;
    });
}

std::vector<DataProblem> CheckDataFolder(const DataFolderImage& image)
{
    std::vector<DataProblem> problems;
    CheckTotal(image, problems);
    // ReadEntries leaves a missing folder's entries empty, so CheckFolder then adds nothing after
    // this problem.
    if (!image.clientsFolderFound)
        problems.push_back(Problem(kClientsFolder, QStringLiteral("The clients' folder is missing.")));
    CheckFolder(kClientsFolder, image.clients, true, problems);
    if (!image.staffFolderFound)
        problems.push_back(Problem(kStaffFolder, QStringLiteral("The staff folder is missing.")));
    CheckFolder(kStaffFolder, image.staff, false, problems);
    // Both a pending and a damaged journal offer Mend::Journal; a journal in the None state adds
    // nothing.
    if (image.journal == JournalState::Pending)
        problems.push_back(Problem(kJournalName,
                            QStringLiteral("A writing action was stopped half way or is under "
                                           "way: its files are checked as they were before it, "
                                           "as the billing program puts them back at its next "
                                           "start."),
                            Mend::Journal));
    else if (image.journal == JournalState::Damaged)
        problems.push_back(Problem(kJournalName,
                            QStringLiteral("The journal cannot be trusted: the billing program "
                                           "sets it aside at its next start, and the files it "
                                           "names may hold half an action."),
                            Mend::Journal));
    // A journal that has already been set aside gets no mend; only a person can judge the files it
    // names.
    for (const QString& damaged : image.damagedJournals)
        problems.push_back(Problem(damaged, QStringLiteral("A journal set aside as damaged: the files "
                                                    "it names may hold half an action.")));
    for (const QString& leftover : image.leftovers)
        problems.push_back(Problem(leftover, QStringLiteral("A hidden file left by a stopped action; "
                                                     "the next start removes it."),
                            Mend::Leftover));
    CheckHistory(image.history, problems);
    return problems;
}
