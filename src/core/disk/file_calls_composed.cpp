// The whole-buffer reads and writes and the folder flush of file_calls.h,
// made of the single calls, so that a fault in any one of them is seen.

#include "core/disk/file_calls.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace FileCalls {

int WriteAllAt(int fd, const QByteArray& bytes, off_t offset)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t put = PWrite(fd, bytes.constData() + done,
                                   static_cast<size_t>(bytes.size() - done), offset + done);
        if (put < 0)
            return errno;
        // A write of zero bytes makes no progress; it is taken as a full disk rather than tried
        // again without end.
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
    if (error == 0 && FDataSync(fd) != 0)
        error = errno;
    if (Close(fd) != 0 && error == 0)
        error = errno;
    // On any failure the partly written file is removed, so no short file is left under the name.
    if (error != 0)
        (void)UnlinkAt(folder, name);
    return error;
}

int Rewrite(int fd, const QByteArray& bytes, qint64 length)
{
    int error = WriteAllAt(fd, bytes, 0);
    // The cut is skipped when the known length is no longer than the new bytes. Example: length
    // 100 with 80 bytes written is cut to 80; length 60 needs no cut.
    if (error == 0 && (length < 0 || length > bytes.size()) && FTruncate(fd, bytes.size()) != 0)
        error = errno;
    if (error == 0 && FDataSync(fd) != 0)
        error = errno;
    return error;
}

int RewriteAndClose(int fd, const QByteArray& bytes, qint64 length)
{
    int error = Rewrite(fd, bytes, length);
    // A failed close is reported only when nothing failed before it.
    if (Close(fd) != 0 && error == 0)
        error = errno;
    return error;
}

int ReadFrom(int fd, off_t offset, qint64 count, ReadTo to, QByteArray* bytes)
{
    constexpr qint64 kPiece = qint64(64) << 10;
    // Reading to the end asks for one byte beyond the limit: getting it tells
    // a file that holds more.
    const qint64 wanted = to == ReadTo::End ? count + 1 : count;
    bytes->truncate(0); // keeps the reserve
    qint64 done = 0;
    while (done < wanted) {
        // The reserve is filled first; beyond the capacity, the buffer grows 64 KiB at a time.
        // Example: capacity 0 and count 10 give room 65536 and a piece of 10.
        const qint64 room = bytes->capacity() > done ? bytes->capacity() - done : kPiece;
        const qint64 piece = std::min(wanted - done, room);
        // Grown before the read so that data() has room, then shrunk to what the read gave.
        bytes->resize(static_cast<qsizetype>(done + piece));
        const ssize_t got =
            PRead(fd, bytes->data() + done, static_cast<size_t>(piece), offset + done);
        if (got < 0) {
            const int error = errno;
            bytes->clear();
            return error;
        }
        done += got;
        bytes->resize(static_cast<qsizetype>(done));
        // A read of zero bytes is the end of the file.
        if (got == 0)
            break;
    }
    // Only ReadTo::End can get here: a count of 100 reads up to 101 bytes, and getting the 101st
    // means more follows.
    if (done > count) {
        bytes->clear();
        return EFBIG;
    }
    return 0;
}

int SyncFolder(const QString& folder)
{
    // A folder is opened read-only only to fsync its entries.
    const int fd = Open(QFile::encodeName(folder), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return errno;
    int error = FSync(fd) == 0 ? 0 : errno;
    if (Close(fd) != 0 && error == 0)
        error = errno;
    return error;
}

} // namespace FileCalls
