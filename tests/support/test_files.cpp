/*
 * Reads and writes whole files, and turns a folder tree into a map from relative path to content
 * and back again. SnapshotOf walks every entry under a folder with QDirIterator and stores either
 * the entry's bytes or a marker string for it. PlantFolder takes a map in that same form and
 * creates each entry, making parent folders as it goes. Both functions use the same markers, so a
 * change to one side must be matched on the other.
 */
#include "support/test_files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void WriteFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A short write is treated like a failed open, so a partly written fixture also stops the
    // program.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

FolderSnapshot SnapshotOf(const QString& folder, SnapshotWay way)
{
    FolderSnapshot snapshot;
    const QDir root(folder);
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    way.throughLinks ? QDirIterator::Subdirectories | QDirIterator::FollowSymlinks
                                     : QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        // A link is kept as a link when links are not followed. It is also kept as a link when
        // they are followed but its target is missing, because exists() is false for a dangling
        // link.
        const bool asLink = info.isSymLink() && (!way.throughLinks || !info.exists());
        // Only real folders are skipped here; a link to a folder that is not followed still gets
        // its own entry.
        if (!asLink && info.isDir() && !way.folders)
            continue;
        const QString relative = root.relativeFilePath(path);
        QByteArray what;
        if (asLink) {
            what = "<link> " + info.symLinkTarget().toUtf8();
        } else if (info.isDir()) {
            what = "<folder>";
        } else if (info.isFile() && way.bySize.contains(relative)) {
            what = "length " + QByteArray::number(info.size());
        } else if (info.isFile()) {
            QFile file(path);
            what = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
        } else {
            what = "<other>";
        }
        snapshot.insert(relative, what);
    }
    return snapshot;
}

void PlantFolder(const QString& folder, const FolderSnapshot& plan)
{
    const QDir root(folder);
    // QMap iterates in key order, so "a" comes before "a/b"; mkpath below makes missing parents in
    // any case.
    for (auto it = plan.begin(); it != plan.end(); ++it) {
        const QString path = root.filePath(it.key());
        const QByteArray name = QFile::encodeName(path);
        const QByteArray& what = it.value();
        bool made = QDir().mkpath(QFileInfo(path).path());
        if (what == "<folder>")
            made = made && QDir().mkpath(path);
        else if (what.startsWith("<link> "))
            made = made && ::symlink(what.mid(7).constData(), name.constData()) == 0;
        else if (what == "<other>")
            made = made && ::mkfifo(name.constData(), 0600) == 0;
        else if (made)
            WriteFileBytes(path, what);
        if (!made)
            qFatal("cannot make %s", name.constData());
    }
}
