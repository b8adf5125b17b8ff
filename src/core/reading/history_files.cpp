#include "core/reading/history_files.h"

#include "core/values/history_line.h"

#include <algorithm>

QString HistoryFolderPath()
{
    return kHistoryFolder.chopped(1);
}

ViewedHistory ViewHistory(const CommittedView& view)
{
    ViewedHistory history;
    history.folder = ForEachHistoryMonth(
        view, [&history](ViewedHistoryMonth& month) { history.months.push_back(std::move(month)); });
    return history;
}

DataEntry::Kind ForEachHistoryMonth(const CommittedView& view,
                                    const std::function<void(ViewedHistoryMonth& month)>& read)
{
    // Looked at by its own name: with a '/' after it a link would be
    // followed to the folder it names.
    const DataEntry::Kind folder = view.Look(HistoryFolderPath(), 0).kind;
    if (folder != DataEntry::Kind::Folder)
        return folder;
    std::vector<DataEntry> months;
    for (DataEntry& name : view.Names(kHistoryFolder))
        if (IsHistoryFileName(name.name))
            months.push_back(std::move(name));
    // A longer year is a later one.
    std::sort(months.begin(), months.end(), [](const DataEntry& a, const DataEntry& b) {
        return a.name.size() != b.name.size() ? a.name.size() < b.name.size() : a.name < b.name;
    });
    for (const DataEntry& name : months) {
        ViewedHistoryMonth month{kHistoryFolder + QString::fromLatin1(name.name), name.kind, {}};
        if (name.kind == DataEntry::Kind::File) {
            // What it is now: gone since the folder was read, or something else.
            DataEntry now = view.Look(month.file, kWholeFile);
            if (now.kind == DataEntry::Kind::Missing)
                continue;
            month.kind = now.kind;
            month.bytes = std::move(now.bytes);
        }
        read(month);
    }
    return folder;
}
