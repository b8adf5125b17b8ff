#pragma once
// Running a program of the build as the unprivileged user (65534), as root
// does to meet a file it may not open. The build tree may lie in a folder
// that only root may enter (a clone in `mktemp -d` or in /root), so what that
// user runs is first copied into a fresh folder that anyone may enter and read.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

inline constexpr uid_t kUnprivilegedUser = 65534;

// Starts `program` with `arguments`; as root it drops to the unprivileged
// user first (and then `program` must be reachable by that user).
inline void StartUnprivileged(QProcess& process, const QString& program, const QStringList& arguments = {})
{
    if (::geteuid() == 0) {
        process.start(QStringLiteral("setpriv"),
                      QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                  QStringLiteral("--clear-groups"), program}
                          + arguments);
    } else {
        process.start(program, arguments);
    }
}

// Copies of files in a temporary folder under the system's temporary folder,
// which anyone may enter: the folder is 0755, programs 0755, other files 0644.
// Files of one source folder stay together, so a program finds what lies
// beside it (the billing program its launcher and its ping).
class ReachableCopy {
public:
    ReachableCopy() { ok_ = dir_.isValid() && ::chmod(QFile::encodeName(dir_.path()).constData(), 0755) == 0; }

    // Copies every file of `folder`, and of the folders in it, into the
    // subfolder `name`; false on failure.
    bool AddFolder(const QString& folder, const QString& name)
    {
        const QString target = dir_.filePath(name);
        ok_ = ok_ && QDir().mkpath(target) && ::chmod(QFile::encodeName(target).constData(), 0755) == 0;
        for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files))
            ok_ = ok_ && Copy(file, target + QLatin1Char('/') + file.fileName());
        // The program's modules stand in a folder of their own beside it.
        for (const QFileInfo& sub : QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
            AddFolder(sub.filePath(), name + QLatin1Char('/') + sub.fileName());
        return ok_;
    }

    // Copies the file `path` into the top of the folder; false on failure.
    bool AddFile(const QString& path)
    {
        const QFileInfo file(path);
        ok_ = ok_ && Copy(file, dir_.filePath(file.fileName()));
        return ok_;
    }

    bool IsValid() const { return ok_; }
    // The copy of something added, by its path below the folder.
    QString Path(const QString& below) const { return dir_.filePath(below); }

private:
    static bool Copy(const QFileInfo& file, const QString& target)
    {
        const mode_t mode = file.isExecutable() ? 0755 : 0644;
        return QFile::copy(file.absoluteFilePath(), target)
               && ::chmod(QFile::encodeName(target).constData(), mode) == 0;
    }

    QTemporaryDir dir_;
    bool ok_ = false;
};
