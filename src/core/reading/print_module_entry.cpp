#include "core/reading/print_module_entry.h"

#include <QFile>

#include <dlfcn.h>

const PrintEntry* AcceptedPrintEntry(const PrintEntry* entry, const QString& path, QString* problem)
{
    if (!entry) {
        *problem = QStringLiteral("%1 has no entry %2").arg(path, QLatin1String(kPrintEntryName));
        return nullptr;
    }
    if (entry->version != kPrintEntryVersion) {
        *problem = QStringLiteral("%1 is a printing module of version %2; this program needs "
                                  "version %3")
                       .arg(path)
                       .arg(entry->version)
                       .arg(kPrintEntryVersion);
        return nullptr;
    }
    return entry;
}

const PrintEntry* LoadPrintEntry(const QString& programFolder, QString* problem)
{
    const QString path = programFolder + QLatin1String(kPrintModuleFile);
    void* module = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        *problem = QString::fromLocal8Bit(dlerror());
        return nullptr;
    }
    const PrintEntry* entry = AcceptedPrintEntry(
        static_cast<const PrintEntry*>(dlsym(module, kPrintEntryName)), path, problem);
    if (!entry)
        dlclose(module);
    return entry;
}
