/*
 * Lays a row's changes over the sound data set, a map of relative paths to file bytes, and writes
 * the result into a data folder inside a temporary directory.
 */
#include "planted_data_set.h"

#include "core/values/history_line.h"
#include "support/file_layouts.h"

FolderSnapshot SoundDataSet()
{
    // Tot.dat's 107.50 equals the client headers 95.00 + 0.00 + 12.50.
    return {
        {"Tot.dat", MoneyBytes(10750)},
        {"Clients/Acme.dat", MoneyBytes(9500) + ChargeRecordBytes("Design", 60, 7500)
                                 + ChargeRecordBytes("Admin", 20, 2000)},
        {"Clients/Beta.dat", MoneyBytes(0)},
        {"Clients/Gamma.dat", MoneyBytes(1250) + ChargeRecordBytes("Admin", 12, 1250)},
        {"Staff/Design.dat", MoneyBytes(7500)},
        {"Staff/Admin.dat", MoneyBytes(6000)},
        {".history/2026-12.csv", kHistoryHeader + kPlantedLine},
    };
}

QString PlantDataSet(const QTemporaryDir& dir, const FolderSnapshot& changes,
                     const QByteArray& journal)
{
    FolderSnapshot plan = SoundDataSet();
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        // kLeftOut drops the path; any other value adds or replaces that file.
        if (it.value() == kLeftOut)
            plan.remove(it.key());
        else
            plan.insert(it.key(), it.value());
    }
    // An empty journal plants no .journal file.
    if (!journal.isEmpty())
        plan.insert(".journal", journal);
    const QString data = dir.path() + QStringLiteral("/data/");
    PlantFolder(data, plan);
    return data;
}
