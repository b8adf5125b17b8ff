#pragma once
// Every file and folder of a data set, named here and nowhere else. Paths
// are within the data folder; a folder's name ends in '/'.
//
//   Tot.dat                    the total outstanding (8 bytes)
//   Clients/<name>.dat         an account: its header, then its charge records
//   Clients/.archive/          accounts as they stood before a Reset or Delete
//   Clients/.recalc/           Recalculate's new files and old ones kept until
//                              the run commits (core/actions/recalculation.h)
//   Staff/<name>.dat           a charge rate (8 bytes)
//   .history/YYYY-MM.csv       the dated history, a file a month
//                              (core/values/history_line.h)
//   .journal                   the old states of a writing action under way
//                              (core/journal/journal.h)
//   .journal.tmp               the previous version's journal while it was
//                              written
//   .journal.damaged           a journal set aside because it cannot be trusted;
//   .journal.damaged-<n>       each later one beside it under the next number
//   <folder>/.creating.tmp     a new data file while it is written
//   <folder>/.replacing.tmp    a data file's new content while it is written
//   zelk.dat                   a link handed to the launcher, which reads it
//                              whole, removes it and opens the link
//                              (core/actions/hand_off.h)
//   .recalculating             the previous version's mark of a recalculation
//                              under way, with its waiting files
//                              Clients/.recalc-<n>.tmp

#include <QByteArray>
#include <QString>
#include <QStringList>

inline const QString kTotalFileName = QStringLiteral("Tot.dat");
inline const QString kClientsFolder = QStringLiteral("Clients/");
inline const QString kStaffFolder = QStringLiteral("Staff/");
// Within the clients folder.
inline const QString kArchiveFolderName = QStringLiteral(".archive/");
inline const QString kRecalculationFolder = QStringLiteral(".recalc/");
inline const QString kHistoryFolder = QStringLiteral(".history/");

inline const QString kHandOffFileName = QStringLiteral("zelk.dat");

inline const QString kJournalName = QStringLiteral(".journal");
inline const QString kJournalTemporaryName = QStringLiteral(".journal.tmp");
inline const QString kDamagedJournalName = QStringLiteral(".journal.damaged");
// The name of the `number`th journal set aside (from 1): each keeps its own,
// so that no set-aside overwrites the evidence of an earlier one.
inline QString DamagedJournalName(int number)
{
    return number <= 1 ? kDamagedJournalName
                       : kDamagedJournalName + QStringLiteral("-%1").arg(number);
}
// Whether `name`, in the data folder, is one that DamagedJournalName gives.
inline bool IsDamagedJournalName(const QByteArray& name)
{
    const QByteArray first = kDamagedJournalName.toLatin1();
    if (name == first)
        return true;
    if (!name.startsWith(first + '-'))
        return false;
    bool number = false;
    return name.mid(first.size() + 1).toInt(&number) > 1 && number;
}

// The hidden names under which a data file is made or replaced whole, in its
// own folder: fixed, since one action runs at a time and the next start
// removes what a stopped one left.
inline const QString kCreatingName = QStringLiteral(".creating.tmp");
inline const QString kReplacingName = QStringLiteral(".replacing.tmp");

inline const QString kLegacyRecalculationMarker = QStringLiteral(".recalculating");
// Whether `name`, in the clients folder, is one of the previous version's
// waiting files of a recalculation (".recalc-<n>.tmp"): leftovers only while
// its marker stands, since a start removes them when it mends that run.
inline bool IsLegacyWaitingName(const QByteArray& name)
{
    return name.startsWith(".recalc-");
}

// The folders in which kCreatingName and kReplacingName may be left.
inline QStringList FoldersWithTemporaries()
{
    return {QString(), kClientsFolder, kStaffFolder, kClientsFolder + kArchiveFolderName};
}

// The fixed names of the hidden things that stopped actions leave and the
// next start removes: Recalculate's folder with all it holds, and the
// previous version's marker, which goes once that version's recalculation is
// mended (and with it the waiting files that IsLegacyWaitingName tells).
inline QStringList LeftoverNames()
{
    QStringList paths{kJournalTemporaryName, kLegacyRecalculationMarker};
    for (const QString& folder : FoldersWithTemporaries()) {
        paths.append(folder + kCreatingName);
        paths.append(folder + kReplacingName);
    }
    paths.append(kClientsFolder + kRecalculationFolder);
    return paths;
}
