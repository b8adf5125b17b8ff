#pragma once
// The one way both programs open a data file: two numbered slots, files opened
// for reading and writing, shared, created when missing. Nothing stays open
// between events; every handler closes what it opened.
//
// Failures: a refused access shows the lock message through the installed
// handler and ends the program. Every other failure (missing folder, a name the
// file system refuses, a busy slot, a read or write that fails, a link, a pipe
// or a device where a data file should be) is thrown as DataFileError, so that no failure passes as
// success.
//
// A data file is never reached through a link in its last component: the
// program writes only to the files it sees in its own folders. Folders above
// may be links.

#include "core/disk/data_file_error.h"
#include "core/disk/spot.h"
#include "core/values/money.h"

#include <QByteArray>
#include <QString>

struct stat;

// The largest data file read whole, and the most one read asks for: far above
// any real account (some sixteen million charge records), and below the sizes
// at which memory runs short. A larger file is refused (EFBIG) before any
// memory is set aside for it.
inline constexpr qint64 kLargestDataFile = qint64(1) << 30;

class DataSlot {
public:
    DataSlot() = default;
    DataSlot(const DataSlot&) = delete;
    DataSlot& operator=(const DataSlot&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    const QString& Path() const { return path_; }
    qint64 Length() const;
    qint64 Position() const { return position_; }
    void Seek(qint64 position) { position_ = position; }

    // Up to `count` bytes from the position; fewer when the end comes first.
    // Memory grows with what is read, not with `count`; a `count` above
    // kLargestDataFile is refused (EFBIG).
    QByteArray Read(qint64 count);
    // Eight bytes as Money. With fewer than eight bytes before the end (a file
    // the program never writes), the value is 0 and the position moves to the end.
    Money ReadMoney();
    void Write(const QByteArray& bytes);
    void WriteMoney(Money value);
    // Cuts or extends the file to `length` bytes.
    void SetLength(qint64 length);
    // Flushes the file's content to the disk.
    void Sync();
    void Close();

private:
    friend void OpenDataFileInSlot(int, const QString&);
    friend bool OpenExistingDataFile(const QString&);
    int fd_ = -1;
    qint64 position_ = 0;
    QString path_;
};

// Slot 1 or slot 2.
DataSlot& Slot(int number);

void OpenDataFile(const QString& path);  // into slot 1
// Opens an existing data file into slot 1 for reading only what is there: a
// missing file is never created; false then, with nothing open.
bool OpenExistingDataFile(const QString& path);
void OpenDataFile2(const QString& path); // into slot 2
void OpenDataFileInSlot(int number, const QString& path);
void CloseAllSlots();

// Opens a data file for reading and writing like OpenDataFile, as a bare
// descriptor that the caller closes: never through a link in the last
// component (ELOOP), a read-only file made writable, a refused access ending
// the program after the lock message. Anything but a regular file in the
// file's place (a pipe, a device, a socket) is met without blocking and
// refused (EINVAL). `flags` may add O_CREAT; without it a missing file gives
// -1 with errno ENOENT. Throws DataFileError otherwise.
int OpenDataDescriptor(const QString& path, int flags);
// The same, with what the open file is (`info`, as fstat gives it).
int OpenDataDescriptor(const QString& path, int flags, struct stat* info);
// The same for the file at `spot`, reached beneath its open folder.
int OpenDataDescriptor(const Spot& spot, int flags, struct stat* info);

// Gives the read-only data file at `path` its owner's write permission, as
// opening it would, for a reader that found it read-only without opening it
// for writing. Hidden files, links and anything but a file stay as they are;
// a failure is ignored.
void MakeDataFileWritable(const QString& path);
