#include "platform/folders.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QCoreApplication>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <climits>
#include <cstdlib>

QString GetSpecialFolder(std::int32_t folder, std::intptr_t /*ownerWindow*/)
{
    const QString bad = QStringLiteral("<bad>");
    if (folder != kAppDataFolder)
        return bad;
    QString path = qEnvironmentVariable("XDG_DATA_HOME");
    if (!QDir::isAbsolutePath(path)) {
        const QString home = qEnvironmentVariable("HOME");
        if (!QDir::isAbsolutePath(home))
            return bad;
        path = home + QStringLiteral("/.local/share");
    }
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

void MakeFolder(const QString& path)
{
    if (path.isEmpty())
        return;
    const QByteArray folder = QFile::encodeName(path.left(path.size() - 1));
    (void)::mkdir(folder.constData(), 0777);
}

QString LogonUserName()
{
    if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
    return qEnvironmentVariable("USER");
}

QString ProgramFolder()
{
    char buffer[PATH_MAX + 1];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, PATH_MAX);
    QString file;
    if (length > 0)
        file = QFile::decodeName(QByteArray(buffer, static_cast<int>(length)));
    else if (QCoreApplication::instance())
        file = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    QString folder = QFileInfo(file).path();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}
