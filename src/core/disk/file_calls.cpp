#include "core/disk/file_calls.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

FileCallHook& Hook()
{
    static FileCallHook hook;
    return hook;
}

// The errno the hook asks for, 0 to run the call.
int Injected(const char* call)
{
    return Hook() ? Hook()(call) : 0;
}

template <class Call>
auto Retried(Call&& call)
{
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
    FAULT_POINT("pread", -1);
    return Retried([&] { return ::pread(fd, buffer, count, offset); });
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

int FStat(int fd, struct stat* info)
{
    FAULT_POINT("fstat", -1);
    return ::fstat(fd, info);
}

int LStat(const QByteArray& path, struct stat* info)
{
    FAULT_POINT("lstat", -1);
    return ::lstat(path.constData(), info);
}

bool KeepsNoSecondNames(int error)
{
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
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return -1;
    // A file system without the flag: a second name never replaces anything
    // either, and the first one then goes.
    if (::linkat(fromFolder, from.constData(), toFolder, to.constData(), 0) != 0)
        return -1;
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
    int folder = root;
    for (const QByteArray& part : relative.split('/')) {
        const int next = OpenAt(folder, part, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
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
    const int own = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (own < 0)
        return nullptr;
    DIR* dir = ::fdopendir(own);
    if (!dir) {
        const int error = errno;
        ::close(own);
        errno = error;
    }
    return dir;
}

} // namespace

int SizeOfFiles(int folder, qint64* bytes, qint64* count)
{
    *bytes = 0;
    *count = 0;
    if (const int injected = Injected("opendir"))
        return injected;
    DIR* dir = OpenListing(folder);
    if (!dir)
        return errno;
    int error = 0;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            error = errno;
            break;
        }
        struct stat info {};
        if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISREG(info.st_mode)) {
            *bytes += info.st_size;
            ++*count;
        }
    }
    ::closedir(dir);
    return error;
}

namespace {

// Every name of the open listing `dir` but "." and "..", then closes it.
int ReadEntries(DIR* dir, std::vector<FolderEntry>* entries)
{
    int error = 0;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            error = errno;
            break;
        }
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        bool regular = entry->d_type == DT_REG;
        if (entry->d_type == DT_UNKNOWN) {
            // Some file systems do not tell the kind in the listing.
            struct stat info {};
            regular = ::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0
                   && S_ISREG(info.st_mode);
        }
        entries->push_back({name, regular});
    }
    ::closedir(dir);
    return error;
}

} // namespace

int ReadFolder(const QByteArray& path, std::vector<FolderEntry>* entries)
{
    entries->clear();
    if (const int injected = Injected("opendir"))
        return injected;
    DIR* dir = ::opendir(path.constData());
    if (!dir)
        return errno;
    return ReadEntries(dir, entries);
}

int ReadFolderAt(int folder, std::vector<FolderEntry>* entries)
{
    entries->clear();
    if (const int injected = Injected("opendir"))
        return injected;
    DIR* dir = OpenListing(folder);
    if (!dir)
        return errno;
    return ReadEntries(dir, entries);
}

#undef FAULT_POINT

int WriteAllAt(int fd, const QByteArray& bytes, off_t offset)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t put = PWrite(fd, bytes.constData() + done,
                                   static_cast<size_t>(bytes.size() - done), offset + done);
        if (put < 0)
            return errno;
        if (put == 0)
            return ENOSPC;
        done += put;
    }
    return 0;
}

int WriteFlushedFileAt(int folder, const QByteArray& name, const QByteArray& bytes, mode_t mode)
{
    (void)UnlinkAt(folder, name);
    const int fd = OpenAt(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
    if (fd < 0)
        return errno;
    int error = WriteAllAt(fd, bytes, 0);
    if (error == 0 && FSync(fd) != 0)
        error = errno;
    if (Close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0)
        (void)UnlinkAt(folder, name);
    return error;
}

int RewriteAndClose(int fd, const QByteArray& bytes)
{
    int error = WriteAllAt(fd, bytes, 0);
    if (error == 0 && FTruncate(fd, bytes.size()) != 0)
        error = errno;
    if (error == 0 && FSync(fd) != 0)
        error = errno;
    if (Close(fd) != 0 && error == 0)
        error = errno;
    return error;
}

int ReadAllFrom(int fd, off_t offset, QByteArray* bytes, qint64 limit)
{
    bytes->clear();
    char buffer[65536];
    for (;;) {
        const ssize_t got = PRead(fd, buffer, sizeof buffer, offset + bytes->size());
        if (got < 0)
            return errno;
        if (got == 0)
            return 0;
        if (got > limit - bytes->size()) {
            bytes->clear();
            return EFBIG;
        }
        bytes->append(buffer, static_cast<qsizetype>(got));
    }
}

int SyncFolder(const QString& folder)
{
    const int fd = Open(QFile::encodeName(folder), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return errno;
    int error = FSync(fd) == 0 ? 0 : errno;
    if (Close(fd) != 0 && error == 0)
        error = errno;
    return error;
}

int ReadAllKnown(int fd, qint64 length, QByteArray* bytes, qint64 limit)
{
    bytes->clear();
    if (length < 0 || length >= limit)
        return ReadAllFrom(fd, 0, bytes, limit);
    bytes->resize(length + 1);
    const ssize_t got = PRead(fd, bytes->data(), static_cast<size_t>(length + 1), 0);
    if (got < 0) {
        bytes->clear();
        return errno;
    }
    bytes->resize(got);
    // A regular file's read ends short only at its end.
    if (got <= length)
        return 0;
    // Grown since it was looked at: the rest as it comes.
    QByteArray rest;
    if (const int error = ReadAllFrom(fd, got, &rest, limit - got)) {
        bytes->clear();
        return error;
    }
    bytes->append(rest);
    return 0;
}

} // namespace FileCalls
