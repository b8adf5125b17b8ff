#pragma once
// Posting many charges in one step (the command line's import of time
// recorded elsewhere): every entry is checked first by the rules a posting
// from the window keeps (core/actions/posting.h), and only when none is
// refused are they all posted as one journaled change: each account file
// opened, appended to and flushed once, Tot.dat once, and one commit record
// in the month's history holding a Post line for each entry, in their order,
// each carrying the time the work was done as its ninth field
// (core/values/history_line.h).

#include "core/values/data_path.h"
#include "core/values/money.h"
#include "core/values/refusal.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

class CommittedView;

struct ChargeEntry {
    QString client;
    QString staff;
    std::int64_t minutes = 0; // already within what the window's boxes take
    QByteArray worked;        // when the work was done, in local time, as HistoryTime writes it
};

// Which part of an entry a refusal is about.
enum class ChargeField { Client, Staff, Minutes };

struct ChargeRefusal {
    std::size_t entry = 0; // its place among the entries, from 0
    ChargeField field = ChargeField::Client;
    Refusal refusal;
};

// One entry's charge, and the charges to date of its client and the total
// outstanding just after it.
struct ChargeAmounts {
    Money charge;
    Money charges;
    Money total;
};

struct ChargesPlan {
    // Every entry refused, in their order; empty when all may be posted.
    std::vector<ChargeRefusal> refusals;
    // With no refusal: one for each entry, in their order.
    std::vector<ChargeAmounts> amounts;
    Money oldTotal; // the total outstanding before the first entry
    // With no refusal: the history's records of the entries, in their order,
    // stamped with the posting's moment (a plan alone: a stand-in as long).
    QByteArray history;
};

// Checks every entry against the data set as `view` shows it and works out
// each charge, changing nothing. Throws DataFileError (a file that cannot be
// read, a link in a data file's place).
ChargesPlan PlanCharges(const CommittedView& view, const std::vector<ChargeEntry>& entries);

// Plans the entries against the data set of `folders` and, when none is
// refused, posts them all or nothing under `moment` (the history's first
// field of each line). A refused plan touches no file. A failure throws
// DataFileError after every file has been put back (or marked undoPending,
// as PostCharge does).
ChargesPlan PostCharges(const DataFolders& folders, const std::vector<ChargeEntry>& entries,
                        const QDateTime& moment);
