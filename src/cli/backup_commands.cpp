/*
 * Carries out the backup and restore commands. Both build their result in a hidden temporary
 * beside the destination (Beside), which is deleted on any way out until MoveTo renames it into
 * place. A backup is written, read back from its file, compared with what was written and checked
 * with CheckDataFolder before the rename. A restore unpacks into a hidden folder through calls
 * relative to its descriptor, flushes it, reads it back as a data folder and checks it before the
 * rename. After the rename the parent folder is flushed. Each CommandError leaves with a closing
 * sentence saying nothing was made or restored.
 */
#include "cli/backup_commands.h"

#include "cli/backup_archive.h"
#include "cli/check_command.h"
#include "cli/cli_error.h"
#include "core/reading/committed_view.h"
#include "core/reading/data_check.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString Reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Flushes the folder's entries (a rename in it) to the disk.
void SyncFolder(const QString& folder)
{
    // A folder that cannot be opened is passed over, and the fsync result is not looked at.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
}

// Whether `folder` (a path, no closing '/') is `within` or lies below it,
// both as the file system resolves them.
bool LiesWithin(const QString& folder, const QString& within)
{
    // canonicalFilePath resolves links and "..", and gives "" for a path that does not exist,
    // which makes the answer false. For example, /srv/d/x lies within /srv/d, while /srv/dx does
    // not, thanks to the added '/'.
    const QString inner = QFileInfo(folder).canonicalFilePath();
    const QString outer = QFileInfo(within).canonicalFilePath();
    return !inner.isEmpty() && !outer.isEmpty()
        && (inner == outer || inner.startsWith(outer + QLatin1Char('/')));
}

// The umask can only be read by setting it, so it is set to 0 and put back at once.
mode_t CurrentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// What standard error says of a check that passed with notices: they do not
// stop a backup or a restore, but the data set carries them on.
QString NoticesNote(const std::vector<DataProblem>& findings)
{
    const qsizetype notices = NoticeCount(findings);
    if (notices == 0)
        return QString();
    return QStringLiteral("The check gave %1 notice(s), which do not stop it; 'fendrel-cli check' "
                          "names them.")
        .arg(notices);
}

// Counts files only; folder entries are left out.
int FileCount(const std::vector<BackupFile>& files)
{
    return int(std::count_if(files.begin(), files.end(), [](const BackupFile& f) { return !f.IsFolder(); }));
}

// A hidden file or folder beside `path` while it is made, removed on every
// way out unless kept.
class Beside {
public:
    // The hidden name sits in the same folder as `path`, for example /b/set.tgz gives
    // /b/.set.tgz.partial-XXXXXX, so the later rename stays on one file system. mkdtemp and
    // mkostemp fill in the X's in place, so `pattern` holds the name that was made.
    Beside(const QString& path, bool folder)
    {
        const QFileInfo info(path);
        QByteArray pattern = QFile::encodeName(info.absolutePath() + QStringLiteral("/.")
                                               + info.fileName() + QStringLiteral(".partial-XXXXXX"));
        folder_ = folder;
        if (folder) {
            if (::mkdtemp(pattern.data()) == nullptr)
                throw CommandError(QStringLiteral("\"%1\" could not be made: %2.")
                                       .arg(QFile::decodeName(pattern), Reason(errno)));
        } else {
            fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
            if (fd_ < 0)
                throw CommandError(QStringLiteral("\"%1\" could not be made: %2.")
                                       .arg(QFile::decodeName(pattern), Reason(errno)));
        }
        path_ = QFile::decodeName(pattern);
    }
    // Closes the descriptor if one is open, then removes the file or the whole folder unless
    // MoveTo has succeeded.
    ~Beside()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (kept_)
            return;
        if (folder_)
            QDir(path_).removeRecursively();
        else
            ::unlink(QFile::encodeName(path_).constData());
    }
    Beside(const Beside&) = delete;
    Beside& operator=(const Beside&) = delete;

    const QString& Path() const { return path_; }
    int Fd() const { return fd_; }
    // Renames it to `target`; errno when that fails.
    int MoveTo(const QString& target)
    {
        // rename replaces a file already at `target`, and for a folder an empty folder already
        // there. After success the destructor leaves it alone.
        if (::rename(QFile::encodeName(path_).constData(), QFile::encodeName(target).constData()) != 0)
            return errno;
        kept_ = true;
        return 0;
    }

private:
    QString path_;
    int fd_ = -1;
    bool folder_ = false;
    bool kept_ = false;
};

// Writes `file` into the folder open as `root`, making the folders on its
// way. Every path is one IsBackupPath allows, so it stays within `root`.
void Unpack(int root, const BackupFile& file)
{
    const QByteArray path = QFile::encodeName(file.path);
    const auto fail = [&](int error) {
        throw CommandError(QStringLiteral("\"%1\" could not be written: %2.").arg(file.path, Reason(error)));
    };
    // Makes each leading folder in turn: "a/b/c" makes "a" and then "a/b". A folder path such as
    // "a/b/" also makes "a/b" itself. EEXIST is accepted because folders are shared between
    // entries, and a folder entry may come before or after its files.
    for (qsizetype slash = path.indexOf('/'); slash >= 0; slash = path.indexOf('/', slash + 1))
        if (::mkdirat(root, path.left(slash).constData(), 0777) != 0 && errno != EEXIST)
            fail(errno);
    if (file.IsFolder())
        return;
    // O_EXCL refuses a file already there, and O_NOFOLLOW refuses a link in the last part. The
    // modes are reduced by the umask.
    const int fd = ::openat(root, path.constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        fail(errno);
    qsizetype done = 0;
    while (done < file.bytes.size()) {
        // A write interrupted by a signal is retried. A write of zero bytes is reported as ENOSPC.
        const ssize_t wrote = ::write(fd, file.bytes.constData() + done, size_t(file.bytes.size() - done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            const int error = wrote < 0 ? errno : ENOSPC;
            ::close(fd);
            fail(error);
        }
        done += wrote;
    }
    // The error from close is reported too, since a write failure can first show at close.
    if (::close(fd) != 0)
        fail(errno);
}

// Why a backup cannot be restored into `target` (no closing '/'), or "".
QString TargetRefusal(const QString& target)
{
    // lstat looks at a link itself rather than where it leads, so a link is refused below.
    struct stat info {};
    if (::lstat(QFile::encodeName(target).constData(), &info) != 0) {
        if (errno != ENOENT)
            return QStringLiteral("\"%1\" cannot be looked at: %2.").arg(target, Reason(errno));
        // A missing target is acceptable only when the folder that would hold it exists.
        if (!QFileInfo(QFileInfo(target).absolutePath()).isDir())
            return QStringLiteral("The folder \"%1\" that would hold it does not exist.")
                .arg(QFileInfo(target).absolutePath());
        return {};
    }
    if (S_ISLNK(info.st_mode))
        return QStringLiteral("\"%1\" is a link; name the folder it leads to.").arg(target);
    if (!S_ISDIR(info.st_mode))
        return QStringLiteral("\"%1\" is not a folder.").arg(target);
    // Hidden and system entries count, so a folder holding only dotfiles is still refused.
    if (!QDir(target).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        return QStringLiteral("The folder \"%1\" is not empty: a backup is restored only into an "
                              "empty or missing folder, never over a data set.")
            .arg(target);
    return {};
}

} // namespace

CommandOutcome WriteBackup(const CliRequest& request, const std::vector<BackupFile>& files)
{
    const QString target = QFileInfo(request.arguments.value(0)).absoluteFilePath();
    // Refuses an archive whose folder is the data folder or lies below it, as the file system
    // resolves them.
    if (LiesWithin(QFileInfo(target).absolutePath(), request.dataFolder))
        throw CommandError(QStringLiteral("The backup \"%1\" would lie within the data folder it "
                                          "holds; name a place outside it. No backup was made.")
                               .arg(target));
    Beside partial(target, false);
    QString note;
    try {
        // A backup gets the permissions any new file gets, not mkostemp's private ones.
        (void)::fchmod(partial.Fd(), 0666 & ~CurrentUmask());
        WriteBackupArchive(partial.Fd(), target, files);
        std::vector<BackupFile> copy;
        // The read-back opens the file again by its path. std::equal with four iterators also
        // requires the two lists to have the same length.
        ReadBackupArchive(partial.Path(), [&](BackupFile&& file) { copy.push_back(std::move(file)); });
        const bool same = std::equal(files.begin(), files.end(), copy.begin(), copy.end(),
                                     [](const BackupFile& a, const BackupFile& b) {
                                         return a.path == b.path && a.bytes == b.bytes;
                                     });
        if (!same)
            throw CommandError(QStringLiteral("The backup \"%1\" did not read back as it was "
                                              "written.").arg(target));
        // The check runs on what was read back, not on `files`, so it judges what the archive
        // holds.
        const std::vector<DataProblem> problems = CheckDataFolder(ImageOfFiles(copy));
        // Returning here leaves `partial` unkept, so its destructor removes the file.
        if (!IsSound(problems)) {
            CommandOutcome outcome;
            outcome.output = FormatProblems(problems, request.dataFolder, request.format);
            outcome.error = QStringLiteral("The data set does not pass the check, so no backup was "
                                           "made; 'fendrel-cli check --repair' mends what it can.");
            outcome.exitCode = kExitProblems;
            return outcome;
        }
        note = NoticesNote(problems);
        if (const int error = partial.MoveTo(target))
            throw CommandError(QStringLiteral("The backup could not be put in place as \"%1\": %2.")
                                   .arg(target, Reason(error)));
    } catch (const CommandError& error) {
        // Catches the errors from each step above, the rename included, and adds the closing
        // sentence.
        throw CommandError(error.message() + QStringLiteral(" No backup was made."));
    }
    // Flushes the rename that put the backup in place.
    SyncFolder(QFileInfo(target).absolutePath());
    CommandOutcome outcome;
    outcome.output = QStringLiteral("The data folder \"%1\" is backed up in \"%2\" (%3 files), read "
                                    "back and checked.\n")
                         .arg(request.dataFolder, target)
                         .arg(FileCount(files))
                         .toUtf8();
    outcome.error = note;
    return outcome;
}

CommandOutcome RestoreBackup(const CliRequest& request)
{
    const QString archive = QFileInfo(request.arguments.value(0)).absoluteFilePath();
    // chopped(1) drops the closing '/' that dataFolder is expected to carry; the hidden folder's
    // path gets one added before it is read as a data folder.
    const QString target = request.dataFolder.chopped(1);
    CommandOutcome outcome;
    try {
        if (const QString refusal = TargetRefusal(target); !refusal.isEmpty())
            throw CommandError(refusal);
        Beside partial(target, true);
        // Files are unpacked relative to this descriptor. O_NOFOLLOW refuses the folder if a link
        // has taken its place.
        const int root = ::open(QFile::encodeName(partial.Path()).constData(),
                                O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (root < 0)
            throw CommandError(QStringLiteral("\"%1\" could not be opened: %2.")
                                   .arg(partial.Path(), Reason(errno)));
        int files = 0;
        // The inner handler closes `root` on any exception and rethrows. The outer one adds the
        // closing sentence, and Beside's destructor removes the hidden folder.
        try {
            ReadBackupArchive(archive, [&](BackupFile&& file) {
                Unpack(root, file);
                files += file.IsFolder() ? 0 : 1;
            });
            // syncfs flushes the whole file system that holds `root`, so all files unpacked into
            // it reach the disk.
            if (::syncfs(root) != 0)
                throw CommandError(QStringLiteral("\"%1\" could not be written to the disk: %2.")
                                       .arg(partial.Path(), Reason(errno)));
        } catch (...) {
            ::close(root);
            throw;
        }
        ::close(root);
        // The check reads the hidden folder back from the disk, so it judges what was written
        // there.
        const std::vector<DataProblem> problems =
            CheckDataFolder(ReadDataFolderImage(CommittedView(partial.Path() + QLatin1Char('/'))));
        if (!IsSound(problems)) {
            outcome.output = FormatProblems(problems, request.dataFolder, request.format);
            outcome.error = QStringLiteral("What the backup \"%1\" holds does not pass the check. "
                                           "Nothing was restored.").arg(archive);
            outcome.exitCode = kExitProblems;
            return outcome;
        }
        (void)::chmod(QFile::encodeName(partial.Path()).constData(), 0777 & ~CurrentUmask());
        if (const int error = partial.MoveTo(target))
            throw CommandError(QStringLiteral("It could not be put in place as \"%1\": %2.")
                                   .arg(target, Reason(error)));
        // Flushes the rename that put the restored folder in place.
        SyncFolder(QFileInfo(target).absolutePath());
        outcome.output = QStringLiteral("The backup \"%1\" is restored into \"%2\" (%3 files) and "
                                        "checked.\n")
                             .arg(archive, request.dataFolder)
                             .arg(files)
                             .toUtf8();
        outcome.error = NoticesNote(problems);
    } catch (const CommandError& error) {
        throw CommandError(error.message() + QStringLiteral(" Nothing was restored."));
    }
    return outcome;
}
