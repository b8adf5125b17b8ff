#pragma once
// The rules a data folder keeps when only the program has written it, checked
// on what was read from it (core/reading/committed_view.h); nothing here touches a file.
// Each broken rule is one problem naming its file, and says whether it can be
// mended without guessing: a header from its records, Tot.dat from the
// headers, a pending journal by putting its files back, a leftover by removing
// it. A cut record, a short rate file, a link or a name the program could not
// have written is left for a person.
// Beside the broken rules stand notices: what is sound here but would not
// survive a move elsewhere, such as two names that differ only in letter case.

#include "core/reading/committed_view.h"
#include "core/reading/history_files.h"
#include "core/values/money.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

struct DataFolderImage {
    JournalState journal = JournalState::None;
    DataEntry total;                    // Tot.dat, whole
    bool clientsFolderFound = true;
    bool staffFolderFound = true;
    // Each entry of the clients or staff folder but the hidden ones, by its
    // name, a file with its whole content; in any order.
    std::vector<DataEntry> clients;
    std::vector<DataEntry> staff;
    // Paths within the data folder of the hidden things that stopped actions
    // leave and the next start removes (a folder's path ends in '/').
    QStringList leftovers;
    // Paths of journals that start-up set aside as damaged.
    QStringList damagedJournals;
    // The history (core/values/history_line.h): its folder and each month's file.
    ViewedHistory history;
};

struct DataProblem {
    enum class Mend {
        None,    // for a person
        Header,  // the account's header becomes `value`
        Total,   // Tot.dat becomes `value`
        Journal, // the pending change is put back
        Leftover,
    };
    // Damage breaks a rule; a notice leaves the folder sound and is never
    // mended.
    enum class Weight { Damage, Notice };
    QString file;   // path within the data folder
    QString reason; // one sentence
    Mend mend = Mend::None;
    Money value;
    Weight weight = Weight::Damage;
};

// Every broken rule, Tot.dat first, then the clients' and the staff's files
// by name, then the hidden things, then the history: a link or anything but
// a folder in its folder's place, a link or anything but a file in a month
// file's place, and each line that cannot be read (all for a person: the
// history is never guessed at). After each folder's files, a notice naming
// the folder for each group of files it lists whose names stand for one file
// where the data comes from (IsSameFileName), the group in folder order: a
// copy onto a file system that ignores letter case keeps one of them. Empty
// for a sound folder with nothing to note.
std::vector<DataProblem> CheckDataFolder(const DataFolderImage& image);

// Whether the findings hold no damage: notices alone leave a folder sound.
bool IsSound(const std::vector<DataProblem>& findings);

// How many of the findings are notices.
qsizetype NoticeCount(const std::vector<DataProblem>& findings);

// What Tot.dat must hold: the sum of the headers of the files the program
// lists in the clients folder (a file too short for a header counts 0);
// nullopt when that sum does not fit in Money.
std::optional<Money> SumOfListedHeaders(const std::vector<DataEntry>& clients);
