/*
 * Works out the data folder from the per-user data folder, or, when that answer is "<bad>", from a
 * fallback root and the user name. BuildDataPath makes each missing level on the way, while
 * DataPathWithin only computes the same path.
 */
#include "core/data_path.h"

#include "platform/folders.h"

QString BuildDataPath(const QString& specialFolder, const QString& userName,
                      const QString& fallbackRoot)
{
    QString path;
    if (specialFolder != QLatin1String("<bad>")) {
        path = specialFolder + QLatin1Char('/');
    } else {
        path = fallbackRoot;
        // Each level is made before the next is appended, so a parent is always made before its
        // child.
        MakeFolder(path);
        path += (userName.isEmpty() ? QStringLiteral("All Users") : userName) + QLatin1Char('/');
        MakeFolder(path);
        path += QStringLiteral(".local/");
        MakeFolder(path);
        path += QStringLiteral("share/");
        MakeFolder(path);
    }
    path += QStringLiteral("Tarvo Software/");
    MakeFolder(path);
    path += QStringLiteral("Quillet/");
    MakeFolder(path);
    return path;
}

QString DataPathWithin(const QString& specialFolder, const QString& userName,
                       const QString& fallbackRoot)
{
    // The same text BuildDataPath returns, but no folder is made. With an empty user name and the
    // root "/home/", it gives "/home/All Users/.local/share/" ahead of the two fixed levels.
    const QString root = specialFolder != QLatin1String("<bad>")
                             ? specialFolder + QLatin1Char('/')
                             : fallbackRoot
                                   + (userName.isEmpty() ? QStringLiteral("All Users") : userName)
                                   + QStringLiteral("/.local/share/");
    return root + QStringLiteral("Tarvo Software/Quillet/");
}
