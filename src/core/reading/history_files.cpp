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
    // Looked at by its own name: with a '/' after it a link would be
    // followed to the folder it names.
    history.folder = view.Look(HistoryFolderPath(), 0).kind;
    if (history.folder != DataEntry::Kind::Folder)
        return history;
    std::vector<DataEntry> months;
    for (DataEntry& name : view.Names(kHistoryFolder))
        if (IsHistoryFileName(name.name))
            months.push_back(std::move(name));
    // A longer year is a later one.
    std::sort(months.begin(), months.end(), [](const DataEntry& a, const DataEntry& b) {
        return a.name.size() != b.name.size() ? a.name.size() < b.name.size() : a.name < b.name;
    });
    for (const DataEntry& name : months) {
        const QString file = kHistoryFolder + QString::fromLatin1(name.name);
        if (name.kind != DataEntry::Kind::File) {
            history.months.push_back({file, name.kind, {}});
            continue;
        }
        // What it is now: gone since the folder was read, or something else.
        DataEntry month = view.Look(file, kWholeFile);
        if (month.kind != DataEntry::Kind::Missing)
            history.months.push_back({file, month.kind, std::move(month.bytes)});
    }
    return history;
}
