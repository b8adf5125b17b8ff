#include "app/gui_module_entry.h"

#include "core/values/global.h"

#include <QFile>

#include <dlfcn.h>

StartState CapturedStart()
{
    return StartState{Global::AppTitle, Global::AppPath,   Global::UserName,
                      Global::DataPath, Global::StaffPath, Global::ClientsPath};
}

void RestoreStart(const StartState& state)
{
    Global::AppTitle = state.appTitle;
    Global::AppPath = state.appPath;
    Global::UserName = state.userName;
    Global::DataPath = state.dataPath;
    Global::StaffPath = state.staffPath;
    Global::ClientsPath = state.clientsPath;
}

const GuiEntry* AcceptedGuiEntry(const GuiEntry* entry, const QString& path, QString* problem)
{
    if (!entry) {
        *problem = QStringLiteral("%1 has no entry %2").arg(path, QLatin1String(kGuiEntryName));
        return nullptr;
    }
    if (entry->version != kGuiEntryVersion) {
        *problem = QStringLiteral("%1 is a window module of version %2; this program needs "
                                  "version %3")
                       .arg(path)
                       .arg(entry->version)
                       .arg(kGuiEntryVersion);
        return nullptr;
    }
    return entry;
}

const GuiEntry* LoadGuiEntry(const QString& programFolder, QString* problem)
{
    const QString path = programFolder + QLatin1String(kGuiModuleFile);
    void* module = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        *problem = QString::fromLocal8Bit(dlerror());
        return nullptr;
    }
    const GuiEntry* entry = AcceptedGuiEntry(
        static_cast<const GuiEntry*>(dlsym(module, kGuiEntryName)), path, problem);
    if (!entry)
        dlclose(module);
    return entry;
}

QString GuiNotLoadedMessage(const QString& problem)
{
    return QStringLiteral("fendrel: the program's windows cannot be loaded: %1").arg(problem);
}
