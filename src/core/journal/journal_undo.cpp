// Putting files back: the whole change when it or its commit fails, or one
// file ahead of the rest when the commit record could not be written.

#include "core/journal/journal.h"

#include "core/disk/data_slot.h"
#include "core/journal/journal_restore.h"

bool JournaledChange::PutBackBeforeTheRest(const JournalEntry& record) noexcept
{
    for (const JournalEntry& entry : entries_) {
        if (entry.relative != record.relative || entry.kind == JournalEntry::Kind::Record)
            continue;
        try {
            RestoreOne(DataSet(), entry);
            return true;
        } catch (const DataFileError&) {
            return false;
        }
    }
    return false;
}

bool JournaledChange::Undo() noexcept
{
    CloseAllSlots();
    if (!begun_ || finished_)
        return true;
    finished_ = true;
    try {
        RestoreAll(DataSet(), entries_);
        return true;
    } catch (const DataFileError&) {
        return false;
    }
}
