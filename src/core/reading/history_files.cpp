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
    if (history.folder != ViewedEntry::Kind::Folder)
        return history;
    std::vector<ViewedName> months;
    for (ViewedName& name : view.Names(kHistoryFolder))
        if (IsHistoryFileName(name.raw))
            months.push_back(std::move(name));
    // A longer year is a later one.
    std::sort(months.begin(), months.end(), [](const ViewedName& a, const ViewedName& b) {
        return a.raw.size() != b.raw.size() ? a.raw.size() < b.raw.size() : a.raw < b.raw;
    });
    for (const ViewedName& name : months) {
        const QString file = kHistoryFolder + QString::fromLatin1(name.raw);
        if (name.kind != ViewedEntry::Kind::File) {
            history.months.push_back({file, name.kind, {}});
            continue;
        }
        // What it is now: gone since the folder was read, or something else.
        ViewedEntry month = view.Look(file, kWholeFile);
        if (month.kind != ViewedEntry::Kind::Missing)
            history.months.push_back({file, month.kind, std::move(month.bytes)});
    }
    return history;
}
