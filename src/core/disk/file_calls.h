#pragma once
// Every system call the data-file layer makes on a data file, a data folder or
// the journal passes through here, so that a test can make any one of them fail
// (or stop the process there) and check that nothing is left half done.
//
// The functions behave as the system calls of the same name: -1 and errno on
// failure. Calls interrupted by a signal are repeated.

#include "core/disk/data_entry.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

// Called before each call with the call's name; a non-zero answer is the errno
// with which that call fails instead of running (a close still releases its
// descriptor). A test may also end the process from inside the hook. Installed
// only by tests; the program runs without one. An injected EINTR is repeated
// like a real one, and kShortRead to "pread" lets that read give at most one
// byte, as a read may.
using FileCallHook = std::function<int(const char* call)>;
inline constexpr int kShortRead = -1;
void SetFileCallHook(FileCallHook hook);

namespace FileCalls {

int Open(const QByteArray& path, int flags, mode_t mode = 0);
int Close(int fd);
ssize_t PRead(int fd, void* buffer, size_t count, off_t offset);
ssize_t PWrite(int fd, const void* buffer, size_t count, off_t offset);
int FTruncate(int fd, off_t length);
// Flushes a folder's names; a file's content goes through FDataSync.
int FSync(int fd);
// Flushes a file's content and what reading it back needs (its length), not
// its times.
int FDataSync(int fd);
int FStat(int fd, struct stat* info);
int LStat(const QByteArray& path, struct stat* info);
// Whether a failed LinkAt means that the file system (or the file) takes no
// second name, so that the caller keeps a copy instead.
bool KeepsNoSecondNames(int error);
int RemoveFolder(const QByteArray& path); // rmdir
// Puts everything written to the file system that holds `fd` on the disk.
int SyncFs(int fd);

// The same calls on a name within an open folder `folder` (a name without
// '/'), for reaching files beneath a folder without following any link:
// OpenAt is openat (O_NOFOLLOW is the caller's), FStatAt looks at the name
// itself (a link is not followed), UnlinkAt removes a file or a link.
int OpenAt(int folder, const QByteArray& name, int flags, mode_t mode = 0);
int FStatAt(int folder, const QByteArray& name, struct stat* info);
int UnlinkAt(int folder, const QByteArray& name);
int RenameAt(int fromFolder, const QByteArray& from, int toFolder, const QByteArray& to);
// Gives `from` the name `to` only when no entry of that name exists (EEXIST
// otherwise), whatever the entry is: a file, a folder, a link, dangling or not.
int RenameNoReplaceAt(int fromFolder, const QByteArray& from, int toFolder, const QByteArray& to);
// A second name for a file (a link `from` itself is never followed); never
// replaces anything (EEXIST).
int LinkAt(int fromFolder, const QByteArray& from, int toFolder, const QByteArray& to);
int MakeFolderAt(int folder, const QByteArray& name, mode_t mode);
// chmod of the entry `name`; the caller has looked at it first (a link
// there would be followed).
int ChmodAt(int folder, const QByteArray& name, mode_t mode);
// Removes the empty folder `name` (rmdir); ENOTDIR for a link or a file.
int RemoveFolderAt(int folder, const QByteArray& name);
// Opens the folder `relative` ("a/b") beneath the open folder `root` one part
// at a time, never through a link (ELOOP or ENOTDIR then).
int OpenFolderBeneath(int root, const QByteArray& relative);

// The sum of the lengths of the regular files in the open folder `folder`
// (links are not followed) and how many there are; the errno of a failure
// (one fault point, "opendir", for the whole reading).
int SizeOfFiles(int folder, qint64* bytes, qint64* count);

// Every name of the folder but "." and ".." with the kind of what stands
// there (nothing else of it); the errno of a failure to open or read it (one
// fault point, "opendir", for the whole reading). A name gone before its kind
// could be told is Missing.
int ReadFolder(const QByteArray& path, std::vector<DataEntry>* entries);
// The same for the open folder `folder`.
int ReadFolderAt(int folder, std::vector<DataEntry>* entries);
// The same, each name and kind handed to `take` as it is read and kept by
// none: a large folder's listing costs no memory of its own.
using FolderVisit = std::function<void(QByteArrayView name, DataEntry::Kind kind)>;
int VisitFolderAt(int folder, const FolderVisit& take);
// The same for the folder at `path`.
int VisitFolder(const QByteArray& path, const FolderVisit& take);

// Writes all of `bytes` at `offset`, or returns the errno of the failure (a
// write that makes no progress counts as a full disk).
int WriteAllAt(int fd, const QByteArray& bytes, off_t offset);
// Makes `name` in the open folder `folder` afresh as a file holding
// `bytes`, flushed to the disk: whatever had the name is removed first and is
// never written through. Returns 0, or the errno of the failure with the file
// removed again. For the hidden files that then take a data file's place
// whole.
int WriteFlushedFileAt(int folder, const QByteArray& name, const QByteArray& bytes, mode_t mode);
// Makes the open file `fd` hold exactly `bytes` (written from its start, cut
// to their length, flushed): the errno of the first failure, 0 otherwise.
// `length` is the file's length as last looked at (-1: not known): a file no
// longer than `bytes` needs no cut.
int Rewrite(int fd, const QByteArray& bytes, qint64 length = -1);
// The same, and closes the descriptor, whatever happened.
int RewriteAndClose(int fd, const QByteArray& bytes, qint64 length = -1);
// How far ReadFrom reads.
enum class ReadTo {
    Count, // until `count` bytes are read or the file ends
    End,   // to the end of the file; EFBIG when more than `count` bytes follow `offset`
};
// The one read loop of the data-file layer: the open file `fd` from `offset`
// into `bytes`, a read that was interrupted or came back short repeated from
// where it stopped. Memory grows with what is read, not with `count` (so that
// neither a count taken from a file's length nor a limit far above it sets
// aside more than the file gives), but a reserve that `bytes` holds is filled
// first: a caller that knows the length reserves it, and one byte more for
// ReadTo::End. 0, or the errno of the failure with `bytes` empty.
int ReadFrom(int fd, off_t offset, qint64 count, ReadTo to, QByteArray* bytes);
// Flushes a folder's entries (new, renamed and removed names) to the disk;
// the errno of a failure.
int SyncFolder(const QString& folder);
} // namespace FileCalls
