#pragma once
// An archived account (core/actions/archive.h) brought back as a client: its file
// copied whole into the clients folder under the client's name and Tot.dat
// raised by its charges to date, all or nothing under the journal. The
// archive keeps its copy. Refusals are decided before any file is touched.

#include "core/values/data_path.h"
#include "core/values/money.h"
#include "core/values/refusal.h"

#include <QDateTime>
#include <QString>

struct ArchiveRestore {
    Refusal refusal;  // none when done
    QString client;   // the name it came back under
    Money charges;    // its charges to date
    Money total;      // the total outstanding now
};

// `entry` is the archive file's name less ".dat"; `name` the client to bring
// it back as ("" for the client it was archived from). Refused when there is
// no such entry, when the name is one Add would refuse or a client (or
// anything) has it, and when the archived file is not 8 bytes and whole
// records. Its history line (core/actions/history.h) is dated `moment`. Throws
// DataFileError with every file as before.
ArchiveRestore RestoreArchivedAccount(const DataFolders& folders, const QString& entry,
                                      const QString& name, const QDateTime& moment);
