#pragma once
// Names of clients and of staff members or departments become file names
// (folder + name + ".dat"). The name boxes' key filter keeps the obvious
// troublemakers out, but a pasted name passes no filter: every name is checked
// here before a file is made for it.

#include "core/values/money.h"
#include "core/values/refusal.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <optional>

// Every data file's name is its entry's name and these four characters (".dat").
inline constexpr int kDataSuffixChars = 4;

// The data file of an entry named `name` in `folder` (ending in '/').
QString DataFileOf(const QString& folder, const QString& name);

// The name a data file stands for in the lists: its file name without the last
// four characters. nullopt for a file name of four characters or fewer, which
// no entry of the program can have and which no list shows.
std::optional<QString> DisplayNameOf(const QString& fileName);

// The longest file name, in bytes of the system's encoding, that the data
// folders take.
inline constexpr int kMaxFileNameBytes = 255;

// What an entry's name stands for.
enum class EntryKind {
    Client, // an account in the clients folder
    Rate,   // a staff member's or department's rate in the staff folder
};

// Why `name` cannot name an entry of `kind`: a refusal of one of the name
// kinds, or none. A name followed by ".dat" keeps its trailing blanks and
// points on every file system the data comes from, so only a rate refuses
// trailing blanks: a charge record holds the staff name padded with blanks,
// and Recalculate finds the rate's file by that name with the blanks cut.
Refusal CheckDataName(const QString& name, EntryKind kind);

// Whether two names stand for one file where the data comes from: names
// whose letters differ only in case (A-Z against a-z) do.
bool IsSameFileName(QStringView a, QStringView b);

// The form that names standing for one file (IsSameFileName) share, and
// names that do not never do: for grouping a folder's names by the file
// they would be where the data comes from.
QString SameFileNameKey(QStringView name);

// Whether a character typed into a name box is kept out of it: the characters
// that file names on the systems the data came from cannot hold ("/\\<>?*:|"),
// and any that Windows-1252 cannot hold.
bool IsRefusedNameKey(QChar ch);
