/*
 * Decides whether a name may become a new client or staff entry.
 */
#include "core/actions/new_entry_name.h"

#include "core/disk/folder_listing.h"

#include <QStringList>

#include <algorithm>

Refusal CheckNewName(const QString& folder, const QString& name, EntryKind kind)
{
    if (Refusal refusal = CheckDataName(name, kind))
        return refusal;
    const QString file = DataFileOf(QString(), name);
    // The exact file is tested first; the listing below then catches a name that differs from a
    // listed one only in letter case.
    if (DataFileExists(folder, file))
        return Refusal(RefusalKind::DuplicateName);
    // A folder that cannot be listed throws rather than letting the name through.
    const QStringList listed = ListDataFiles(folder, UnreadableFolder::Throws);
    if (std::any_of(listed.begin(), listed.end(),
                    [&](const QString& other) { return IsSameFileName(other, file); }))
        return Refusal(RefusalKind::DuplicateName);
    return Refusal();
}
