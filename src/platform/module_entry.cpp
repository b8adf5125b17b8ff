/*
 * Opens a module library and checks the exported entry's leading int against the version the
 * program needs. On each refusal it writes a readable reason into problem. LoadModuleEntry does
 * the opening and the symbol lookup, while AcceptedModuleEntry does the check, so the check can
 * also run on an entry found some other way.
 */
#include "platform/module_entry.h"

#include <QFile>

#include <dlfcn.h>

const void* AcceptedModuleEntry(const void* entry, const ModuleKind& kind, const QString& path,
                                QString* problem)
{
    if (!entry) {
        *problem = QStringLiteral("%1 has no entry %2").arg(path, QLatin1String(kind.entryName));
        return nullptr;
    }
    // Every entry's first member is its version, in every version.
    const int version = *static_cast<const int*>(entry);
    if (version != kind.version) {
        *problem = QStringLiteral("%1 is a %2 of version %3; this program needs version %4")
                       .arg(path, QLatin1String(kind.word), QString::number(version),
                            QString::number(kind.version));
        return nullptr;
    }
    return entry;
}

const void* LoadModuleEntry(const QString& programFolder, const ModuleKind& kind, QString* problem)
{
    const QString path = programFolder + QLatin1String(kind.file);
    // RTLD_LOCAL keeps the module's symbols from being used to resolve libraries loaded later.
    void* module = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        *problem = QString::fromLocal8Bit(::dlerror());
        return nullptr;
    }
    const void* entry = AcceptedModuleEntry(::dlsym(module, kind.entryName), kind, path, problem);
    if (!entry)
        ::dlclose(module);
    return entry;
}
