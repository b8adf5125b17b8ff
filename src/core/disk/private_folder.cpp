/*
 * Creates folders with mode 0700 and then flushes the parent so that the new name lasts, either by
 * path or beneath an open folder descriptor. BuildDataPath walks a data path from the top and
 * makes each level with MakePrivateFolder.
 */
#include "core/disk/private_folder.h"

#include "core/disk/file_calls.h"
#include "core/disk/folder_listing.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>

int MakePrivateFolder(const QString& path)
{
    QString folder = path;
    // Trailing slashes are stripped, but a lone "/" is kept: "a/b//" becomes "a/b", whose parent
    // is "a/".
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    const QByteArray name = QFile::encodeName(folder);
    if (FileCalls::MakeFolderAt(AT_FDCWD, name, 0700) != 0)
        return errno == EEXIST ? 0 : errno;
    const QString parent = ParentFolderOf(folder);
    // A name with no '/' has an empty parent, the working folder, so "." is flushed.
    const int error = FileCalls::SyncFolder(parent.isEmpty() ? QStringLiteral(".") : parent);
    if (error != 0)
        (void)FileCalls::RemoveFolder(name);
    return error;
}

// Unlike MakePrivateFolder, the name is used exactly as given, with no slash stripping.
int MakePrivateFolderAt(int parent, const QByteArray& name)
{
    if (FileCalls::MakeFolderAt(parent, name, 0700) != 0)
        return errno == EEXIST ? 0 : errno;
    const int error = FileCalls::FSync(parent) == 0 ? 0 : errno;
    if (error != 0)
        (void)FileCalls::RemoveFolderAt(parent, name);
    return error;
}

QString BuildDataPath(const QString& specialFolder, const QString& userName,
                      const QString& fallbackRoot)
{
    const QString path = DataPathWithin(specialFolder, userName, fallbackRoot);
    // Each level from the top down: one that is there already costs a failed
    // mkdir, and below the first that cannot be made nothing can be.
    for (qsizetype end = path.indexOf(QLatin1Char('/'), 1); end > 0;
         end = path.indexOf(QLatin1Char('/'), end + 1)) {
        if (path.at(end - 1) == QLatin1Char('/'))
            continue; // a doubled '/'
        if (MakePrivateFolder(path.left(end)) != 0)
            break;
    }
    return path;
}
