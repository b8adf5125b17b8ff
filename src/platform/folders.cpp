/*
 * Tells where things live for the running user: the per-user data folder from XDG_DATA_HOME or
 * HOME, and whether those variables' bytes decode to a usable name. It also gives the user name
 * from the password database, with USER as fallback, and the folder holding the executable.
 * SpecialFolderPathIn takes the environment as a function, so the path rule can run on any set of
 * variables; SpecialFolderPath passes it the process's own.
 */
#include "platform/folders.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QCoreApplication>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdlib>

QString SpecialFolderPath(std::int32_t folder)
{
    return SpecialFolderPathIn(folder, [](const char* name) { return qEnvironmentVariable(name); });
}

QString SpecialFolderPathIn(std::int32_t folder,
                            const std::function<QString(const char* name)>& environment)
{
    const QString bad = QStringLiteral("<bad>");
    if (folder != kAppDataFolder)
        return bad;
    QString path = environment("XDG_DATA_HOME");
    // A relative or unset XDG_DATA_HOME falls through to HOME, and a relative or unset HOME gives
    // "<bad>", so the result never depends on the current folder.
    if (!QDir::isAbsolutePath(path)) {
        const QString home = environment("HOME");
        if (!QDir::isAbsolutePath(home))
            return bad;
        path = home + QStringLiteral("/.local/share");
    }
    // Trailing slashes are cut, but a lone root is kept: "/data//" becomes "/data", while "/"
    // stays "/".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

QString UndecodableDataHomeVariable()
{
    // The first variable that starts with '/' is the one that gives the folder, so a relative
    // XDG_DATA_HOME hands the check over to HOME.
    for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
        const QByteArray bytes = qgetenv(name);
        if (!bytes.startsWith('/'))
            continue;
        // Decoding and then encoding gives back different bytes when the name does not decode
        // cleanly, and then that variable's name is returned.
        return QFile::encodeName(QFile::decodeName(bytes)) == bytes ? QString()
                                                                    : QString::fromLatin1(name);
    }
    return QString();
}

QString UndecodableDataHomeMessage(const QString& variable)
{
    return QStringLiteral("The environment variable %1 names the data folder in bytes that are "
                          "not UTF-8 text, and this program cannot use such a folder name. Set %1 "
                          "to a folder whose name is UTF-8 text and start again.")
        .arg(variable);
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
    // readlink writes no terminating zero, so the length it returns, not the buffer, bounds the
    // name.
    const ssize_t length = ::readlink("/proc/self/exe", buffer, PATH_MAX);
    QString file;
    // If /proc/self/exe cannot be read, Qt's application path is used instead, resolved to its
    // real file; without a QCoreApplication the file name stays empty.
    if (length > 0)
        file = QFile::decodeName(QByteArray(buffer, static_cast<int>(length)));
    else if (QCoreApplication::instance())
        file = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    QString folder = QFileInfo(file).path();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}
