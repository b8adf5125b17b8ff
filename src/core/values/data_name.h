#pragma once
// Names of clients and of staff members or departments become file names
// (folder + name + ".dat"). The name boxes' key filter keeps the obvious
// troublemakers out, but a pasted name passes no filter: every name is checked
// here before a file is made for it.

#include "core/values/money.h"

#include <QByteArray>
#include <QString>
#include <optional>

// Every data file's name is its entry's name and these four characters (".dat").
inline constexpr int kDataSuffixChars = 4;

// The data file of an entry named `name` in `folder` (ending in '/').
QString DataFileOf(const QString& folder, const QString& name);

// The name a data file stands for in the lists: its file name without the last
// four characters. nullopt for a file name of four characters or fewer, which
// no entry of the program can have and which no list shows.
std::optional<QString> DisplayNameOf(const QString& fileName);

enum class DataNameProblem {
    None,
    Empty,
    Control,    // a line break, tab or other control character (NUL included)
    Reserved,   // one of \ / : * ? " < > |: another folder, or a name the
                // file systems the data came from refuse
    LeadingDot, // a hidden file, or "." and ".." themselves
    TrailingBlankOrDot, // dropped by those file systems, and trailing blanks
                        // by the charge records: the name would not come back
    TooLong,    // the file name with ".dat" is longer than the file system allows
    NotAnsi,    // a character Windows-1252 cannot hold
};

// The longest file name, in bytes of the system's encoding, that the data
// folders take.
inline constexpr int kMaxFileNameBytes = 255;

DataNameProblem CheckDataName(const QString& name);

// Whether a character typed into a name box is kept out of it: the characters
// that file names on the systems the data came from cannot hold ("/\\<>?*:|"),
// and any that Windows-1252 cannot hold.
bool IsRefusedNameKey(QChar ch);

// The answer to adding a name that the folder already holds.
inline const QString kDuplicateNameMessage =
    QStringLiteral("Duplicate Name! - Use select button to edit existing entry.");

// The sentence shown when a name is refused; empty for DataNameProblem::None.
QString DataNameRefusal(DataNameProblem problem);
