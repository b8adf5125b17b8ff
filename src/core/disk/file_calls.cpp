/*
 * Wraps each system call that the data-file layer uses in a function that first asks a hook
 * whether to fail, and otherwise makes the call; opens, reads, writes, truncates and syncs are
 * repeated on EINTR. The hook is one process-wide std::function set by SetFileCallHook, and with
 * none installed every call runs. On top of the single calls it opens a relative path beneath an
 * open folder one part at a time. It also lists a folder's entries with their kinds, either into a
 * vector or handed to a callback one by one.
 */
#include "core/disk/file_calls.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A function-local static, built on first use, so that the hook exists whenever a call first asks
// for it, whatever the order of static initialization.
FileCallHook& Hook()
{
    static FileCallHook hook;
    return hook;
}

// The errno the hook asks for, 0 to run the call.
int Injected(const char* call)
{
    // An empty hook gives 0, so the call runs.
    return Hook() ? Hook()(call) : 0;
}

template <class Call>
auto Retried(Call&& call)
{
    // Only -1 with EINTR repeats the call, with the same captured arguments; a success or any
    // other failure returns at once.
    for (;;) {
        const auto result = call();
        if (result >= 0 || errno != EINTR)
            return result;
    }
}

} // namespace

void SetFileCallHook(FileCallHook hook)
{
    Hook() = std::move(hook);
}

namespace FileCalls {

// Used as a statement in a function that returns `failure`: when the hook answers non-zero, errno
// takes that answer and the function returns before the real call.
#define FAULT_POINT(name, failure)                                                                 \
    if (const int injected = Injected(name)) {                                                     \
        errno = injected;                                                                          \
        return failure;                                                                            \
    }

int Open(const QByteArray& path, int flags, mode_t mode)
{
    FAULT_POINT("open", -1);
    return Retried([&] { return ::open(path.constData(), flags | O_CLOEXEC, mode); });
}

int Close(int fd)
{
    // An injected failure still closes the descriptor, so a test sees the error without leaving
    // the descriptor open.
    if (const int injected = Injected("close")) {
        ::close(fd);
        errno = injected;
        return -1;
    }
    // Linux releases the descriptor even when close reports EINTR: no retry.
    return ::close(fd);
}

ssize_t PRead(int fd, void* buffer, size_t count, off_t offset)
{
    // The fault point is within the repetition, so that an injected EINTR is
    // met as a real one is.
    return Retried([&]() -> ssize_t {
        const int injected = Injected("pread");
        // kShortRead is -1, never a real errno: the read runs but asks for at most one byte, which
        // makes callers loop over short reads.
        if (injected == kShortRead)
            return ::pread(fd, buffer, std::min<size_t>(count, 1), offset);
        if (injected != 0) {
            errno = injected;
            return -1;
        }
        return ::pread(fd, buffer, count, offset);
    });
}

ssize_t PWrite(int fd, const void* buffer, size_t count, off_t offset)
{
    FAULT_POINT("pwrite", -1);
    return Retried([&] { return ::pwrite(fd, buffer, count, offset); });
}

int FTruncate(int fd, off_t length)
{
    FAULT_POINT("ftruncate", -1);
    return Retried([&] { return ::ftruncate(fd, length); });
}

int FSync(int fd)
{
    FAULT_POINT("fsync", -1);
    return Retried([&] { return ::fsync(fd); });
}

int FDataSync(int fd)
{
    FAULT_POINT("fdatasync", -1);
    return Retried([&] { return ::fdatasync(fd); });
}

int FStat(int fd, struct stat* info)
{
    FAULT_POINT("fstat", -1);
    // Not wrapped in Retried: one attempt, and its result is returned as it is.
    return ::fstat(fd, info);
}

int LStat(const QByteArray& path, struct stat* info)
{
    FAULT_POINT("lstat", -1);
    return ::lstat(path.constData(), info);
}

bool KeepsNoSecondNames(int error)
{
    // EPERM where links are refused, EOPNOTSUPP where the file system offers none, EXDEV across
    // file systems, EMLINK when the file has as many names as it may.
    return error == EPERM || error == EOPNOTSUPP || error == EXDEV || error == EMLINK;
}

int RemoveFolder(const QByteArray& path)
{
    FAULT_POINT("rmdir", -1);
    return ::rmdir(path.constData());
}

int SyncFs(int fd)
{
    FAULT_POINT("syncfs", -1);
    return Retried([&] { return ::syncfs(fd); });
}

int OpenAt(int folder, const QByteArray& name, int flags, mode_t mode)
{
    FAULT_POINT("open", -1);
    return Retried([&] { return ::openat(folder, name.constData(), flags | O_CLOEXEC, mode); });
}

int FStatAt(int folder, const QByteArray& name, struct stat* info)
{
    FAULT_POINT("lstat", -1);
    // AT_SYMLINK_NOFOLLOW: a link at `name` is described itself, as lstat would do, and it shares
    // the "lstat" fault point.
    return ::fstatat(folder, name.constData(), info, AT_SYMLINK_NOFOLLOW);
}

int UnlinkAt(int folder, const QByteArray& name)
{
    FAULT_POINT("unlink", -1);
    return ::unlinkat(folder, name.constData(), 0);
}

int RemoveFolderAt(int folder, const QByteArray& name)
{
    FAULT_POINT("rmdir", -1);
    return ::unlinkat(folder, name.constData(), AT_REMOVEDIR);
}

int RenameAt(int fromFolder, const QByteArray& from, int toFolder, const QByteArray& to)
{
    FAULT_POINT("rename", -1);
    return ::renameat(fromFolder, from.constData(), toFolder, to.constData());
}

int RenameNoReplaceAt(int fromFolder, const QByteArray& from, int toFolder, const QByteArray& to)
{
    FAULT_POINT("renameat2", -1);
    if (::renameat2(fromFolder, from.constData(), toFolder, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // Only these answers mean that the flag or the call is not offered; EEXIST and any other error
    // are returned as they are.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return -1;
    // A file system without the flag: a second name never replaces anything
    // either, and the first one then goes.
    if (::linkat(fromFolder, from.constData(), toFolder, to.constData(), 0) != 0)
        return -1;
    // If this unlink fails, the file is left with both names.
    return ::unlinkat(fromFolder, from.constData(), 0);
}

int LinkAt(int fromFolder, const QByteArray& from, int toFolder, const QByteArray& to)
{
    FAULT_POINT("link", -1);
    return ::linkat(fromFolder, from.constData(), toFolder, to.constData(), 0);
}

int MakeFolderAt(int folder, const QByteArray& name, mode_t mode)
{
    FAULT_POINT("mkdir", -1);
    return ::mkdirat(folder, name.constData(), mode);
}

int ChmodAt(int folder, const QByteArray& name, mode_t mode)
{
    FAULT_POINT("chmod", -1);
    return ::fchmodat(folder, name.constData(), mode, 0);
}

int OpenFolderBeneath(int root, const QByteArray& relative)
{
    // Example "a/b": "a" is opened beneath root, then "b" beneath "a", and "a" is closed; the
    // caller's root is never closed here.
    int folder = root;
    for (const QByteArray& part : relative.split('/')) {
        const int next = OpenAt(folder, part, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
        // errno is saved before the previous folder is closed, since the close may change it.
        const int error = errno;
        if (folder != root)
            (void)::close(folder);
        if (next < 0) {
            errno = error;
            return -1;
        }
        folder = next;
    }
    return folder;
}

namespace {

// A listing of the open folder `folder` on a descriptor of its own, which
// closedir closes; nullptr with errno set when it cannot be opened.
DIR* OpenListing(int folder)
{
    // A fresh descriptor for ".", because fdopendir takes over the descriptor and closedir would
    // otherwise close the caller's folder.
    const int own = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (own < 0)
        return nullptr;
    DIR* dir = ::fdopendir(own);
    if (!dir) {
        // Kept across the close so the caller sees why fdopendir failed.
        const int error = errno;
        ::close(own);
        errno = error;
    }
    return dir;
}

} // namespace

// The folder is listed first and each name is looked at afterwards without following links; a name
// that has gone or is not a regular file by then counts in neither total.
int SizeOfFiles(int folder, qint64* bytes, qint64* count)
{
    *bytes = 0;
    *count = 0;
    std::vector<DataEntry> entries;
    if (const int error = ReadFolderAt(folder, &entries))
        return error;
    for (const DataEntry& entry : entries) {
        struct stat info {};
        if (::fstatat(folder, entry.name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISREG(info.st_mode)) {
            *bytes += info.st_size;
            ++*count;
        }
    }
    return 0;
}

namespace {

// Each name of the open listing `dir` but "." and ".." with its kind, then
// closes it.
int VisitEntries(DIR* dir, const FolderVisit& take)
{
    int error = 0;
    for (;;) {
        // Cleared before each readdir: a null return with errno still 0 is the end of the listing,
        // and a non-zero errno is a failure.
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            error = errno;
            break;
        }
        const QByteArrayView name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        DataEntry::Kind kind = DataEntry::Kind::Missing;
        switch (entry->d_type) {
        case DT_REG: kind = DataEntry::Kind::File; break;
        case DT_DIR: kind = DataEntry::Kind::Folder; break;
        case DT_LNK: kind = DataEntry::Kind::Link; break;
        case DT_UNKNOWN: {
            // Some file systems do not tell the kind in the listing.
            struct stat info {};
            // Looked up beneath the listing's own descriptor; when fstatat fails, the kind stays
            // Missing.
            if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0)
                kind = EntryKindOf(info);
            break;
        }
        // Pipes, sockets, devices and any other type.
        default: kind = DataEntry::Kind::Other; break;
        }
        take(name, kind);
    }
    ::closedir(dir);
    return error;
}

// A visit that keeps each entry in `entries`.
FolderVisit CollectInto(std::vector<DataEntry>* entries)
{
    // Captures the vector's pointer, so the vector has to outlive every call of the visit.
    return [entries](QByteArrayView name, DataEntry::Kind kind) {
        DataEntry found;
        found.name = name.toByteArray();
        found.kind = kind;
        entries->push_back(std::move(found));
    };
}

} // namespace

int ReadFolder(const QByteArray& path, std::vector<DataEntry>* entries)
{
    // Cleared first, so that the entries hold only this folder's names, even when the reading
    // stops partway.
    entries->clear();
    return VisitFolder(path, CollectInto(entries));
}

int VisitFolder(const QByteArray& path, const FolderVisit& take)
{
    // One fault point for the whole listing; the readdir calls have none of their own.
    if (const int injected = Injected("opendir"))
        return injected;
    DIR* dir = ::opendir(path.constData());
    if (!dir)
        return errno;
    return VisitEntries(dir, take);
}

int ReadFolderAt(int folder, std::vector<DataEntry>* entries)
{
    entries->clear();
    return VisitFolderAt(folder, CollectInto(entries));
}

int VisitFolderAt(int folder, const FolderVisit& take)
{
    if (const int injected = Injected("opendir"))
        return injected;
    DIR* dir = OpenListing(folder);
    if (!dir)
        return errno;
    return VisitEntries(dir, take);
}

#undef FAULT_POINT

} // namespace FileCalls
