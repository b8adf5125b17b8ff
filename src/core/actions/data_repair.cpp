/*
 * Rewrites wrong account headers and Tot.dat from a check's findings. MendHeadersAndTotal gathers
 * the header mends, replays them on a copy of the image to learn the total they give, and decides
 * whether Tot.dat needs rewriting. It builds a history line for each mended file and writes
 * everything in one journaled change. When neither a header nor the total needs mending, nothing
 * is written and the list comes back empty.
 */
#include "core/actions/data_repair.h"

#include "core/actions/history.h"
#include "core/disk/data_file.h"
#include "core/journal/journal.h"
#include "core/values/data_name.h"
#include "core/values/layouts.h"

#include <QFile>
#include <QHash>

std::vector<DataProblem> MendHeadersAndTotal(const DataFolders& folders,
                                             const DataFolderImage& image,
                                             const std::vector<DataProblem>& problems,
                                             const QDateTime& moment)
{
    const QString clientsFolder = kClientsFolder;
    // Keyed by the path within the data folder, as the check names problem.file, so the clients
    // folder plus a file name finds it.
    QHash<QString, Money> headers; // by path within the data folder
    std::vector<DataProblem> mended;
    for (const DataProblem& problem : problems) {
        if (problem.mend == DataProblem::Mend::Header) {
            headers.insert(problem.file, problem.value);
            mended.push_back(problem);
        }
    }
    // The total the headers give once mended, and a history line for each
    // header: what it held (when it held a whole amount) and holds now.
    std::vector<DataEntry> after = image.clients;
    std::vector<HistoryLine> lines;
    for (DataEntry& checked : after) {
        const QString fileName = QFile::decodeName(checked.name);
        const auto found = headers.constFind(clientsFolder + fileName);
        if (found == headers.constEnd())
            continue;
        HistoryLine line;
        line.action = HistoryAction::Repair;
        line.client = DisplayNameOf(fileName).value_or(fileName);
        // An amount, new less old, is given only when the old header was whole; a shorter file
        // gets a line without one.
        if (checked.bytes.size() >= kMoneyBytes)
            line.amount = SubtractMoney(*found, DecodeMoney(checked.bytes));
        line.charges = *found;
        lines.push_back(line);
        // The copy's header now holds the mended value, so the sum below sees it.
        checked.bytes.replace(0, kMoneyBytes, EncodeMoney(*found));
    }
    const std::optional<Money> total = SumOfListedHeaders(after);
    // Tot.dat counts as whole only as a file of exactly kMoneyBytes; a missing one counts as a
    // file to write, while a folder or link there is left alone.
    const bool totalIsWhole = image.total.kind == DataEntry::Kind::File
                           && image.total.length == kMoneyBytes;
    const bool totalIsFile = image.total.kind == DataEntry::Kind::File
                          || image.total.kind == DataEntry::Kind::Missing;
    // Example: headers summing 150.00 against a Tot.dat of 140.00 mend it; 150.00 in 8 bytes
    // leaves it; a 5-byte Tot.dat is mended. A sum too large for Money gives no total and nothing
    // is mended.
    const bool mendTotal = total && totalIsFile
                        && (!totalIsWhole || DecodeMoney(image.total.bytes) != *total);
    if (mendTotal) {
        DataProblem problem;
        // A Tot.dat problem the check already found is reused, so its own text stays; only when
        // there is none is a new one made.
        for (const DataProblem& found : problems)
            if (found.file == kTotalFileName)
                problem = found;
        if (problem.file.isEmpty())
            problem = DataProblem{kTotalFileName,
                                  QStringLiteral("It follows the mended charges to date."),
                                  DataProblem::Mend::Total, *total};
        problem.value = *total;
        mended.push_back(problem);
    }
    if (mended.empty())
        return mended;
    std::optional<Money> oldTotal;
    if (totalIsWhole)
        oldTotal = DecodeMoney(image.total.bytes);
    if (mendTotal) {
        HistoryLine line;
        line.action = HistoryAction::Repair;
        if (oldTotal)
            line.amount = SubtractMoney(*total, *oldTotal);
        lines.push_back(line);
    }
    // Every line tells the total outstanding as the repair leaves it.
    for (HistoryLine& line : lines)
        line.total = mendTotal ? *total : oldTotal.value_or(Money{});

    AllOrNothing(folders.data, [&](JournaledChange& change) {
        // Only each header's first bytes are kept for undo, since only they change.
        for (auto header = headers.constBegin(); header != headers.constEnd(); ++header)
            change.KeepHead(folders.data + header.key());
        if (mendTotal)
            change.Keep(folders.TotalFile());
        AppendHistory(change, folders.data, moment, lines);
        change.Begin();
        for (auto header = headers.constBegin(); header != headers.constEnd(); ++header) {
            // Each header is written in place at offset 0, leaving the records after it untouched.
            WriteDataFileInPlace(change.SpotOf(folders.data + header.key()),
                                 {{0, EncodeMoney(*header)}});
        }
        if (mendTotal)
            OverwriteDataFile(change.SpotOf(folders.TotalFile()), EncodeMoney(*total));
    });
    return mended;
}
