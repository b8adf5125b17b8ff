#pragma once
// The journal file of core/journal/journal.h: what it holds for each kept file, how
// that is written down and checked, and how the file is written. For
// the journal's own routines; the rest of the program uses core/journal/journal.h.

#include "core/values/data_path.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

class OpenDataSet; // core/disk/open_data_set.h

// One kept file: its old state, as the journal holds it.
struct JournalEntry {
    enum class Kind : quint8 {
        Absent = 0, // the file did not exist
        Whole = 1,  // `bytes` is its whole content
        Head = 2,   // appended to: `length` was its length, `bytes` its first eight bytes
        Linked = 3, // replaced by a rename: the old file itself stands under a
                    // second name, `bytes` (a path within the data folder)
        Record = 4, // not kept but to come: `bytes` is what the commit appends,
                    // last of all, to a history file at `length`, which the
                    // journal keeps by another entry (core/journal/journal.h)
    };
    Kind kind = Kind::Absent;
    QByteArray relative; // file-system bytes of the path within the data folder
    QByteArray bytes;
    qint64 length = 0;
};

// Whether `relative` is a month's file of the history (core/actions/history.h).
bool NamesHistoryFile(const QByteArray& relative);

QByteArray EncodeJournal(const std::vector<JournalEntry>& entries);
// nullopt for anything but a journal written whole by EncodeJournal whose
// every entry keeps a file that a writing action can touch (Tot.dat, a file of
// the clients or staff folder, a free name in the archive, an account's old
// self kept in recalculation's folder, a month's history file), in a way that
// action keeps it, with at most one commit record, for a history file the
// journal keeps at the length where the record begins.
std::optional<std::vector<JournalEntry>> DecodeJournal(const QByteArray& bytes);
// The change's commit record among `entries`, if it has one.
const JournalEntry* CommitRecordOf(const std::vector<JournalEntry>& entries);

// Whether `bytes` are what a journal's writing left when it was stopped
// before the journal was on disk whole: the beginning of a journal as
// EncodeJournal writes it, cut anywhere (nothing at all, part of its first
// line, an entry or the checksum cut short). No action changes a file before
// its journal is on disk whole and named, so such a journal never began.
bool IsCutJournal(const QByteArray& bytes);

// Writes the journal under its name, flushes it and flushes the folder, all
// in `tree`'s open data folder. A journal that was not written whole is
// removed again; one stopped half way is cut (IsCutJournal). Throws
// DataFileError naming the journal.
void WriteJournalFile(OpenDataSet& tree, const std::vector<JournalEntry>& entries);
