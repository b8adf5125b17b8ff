#pragma once
// The one way both programs open a data file: two numbered slots, files opened
// for reading and writing, shared, created when missing. Nothing stays open
// between events; every handler closes what it opened.
//
// Failures: a refused access shows the lock message through the installed
// handler and ends the program. Every other failure (missing folder, a name the
// file system refuses, a busy slot, a read or write that fails, a link where a
// data file should be) is thrown as DataFileError, so that no failure passes as
// success.
//
// A data file is never reached through a link in its last component: the
// program writes only to the files it sees in its own folders. Folders above
// may be links.

#include "core/money.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <stdexcept>

class DataFileError : public std::runtime_error {
public:
    enum class Action { Open, Read, Write, Delete };
    DataFileError(Action action, QString path, int errorNumber);

    Action action() const { return action_; }
    const QString& path() const { return path_; }
    int errorNumber() const { return errorNumber_; }
    // Set when the action could not be undone in full: the files go back as
    // they were at the next start of the program.
    bool undoPending() const { return undoPending_; }
    void SetUndoPending() { undoPending_ = true; }
    // A sentence for the user that names the file and the reason, and says
    // what became of the action.
    QString UserMessage() const;

private:
    Action action_;
    QString path_;
    int errorNumber_;
    bool undoPending_ = false;
};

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

// The three sentences shown when a data file cannot be opened for lack of access.
QString LockMessageText();

// Shows the lock message; the program ends once it returns. The default
// handler writes the message to standard error.
void SetAccessRefusedHandler(std::function<void(const QString& message)> handler);

// Regular, non-hidden files of a folder by file name (hidden files are those
// whose name starts with '.'; links, folders, devices and names that are not
// valid UTF-8 are not listed), in folder order. This one listing serves the
// pick lists, the itemized listings, printing and recalculation, so that they
// all see the same files in the same order.
QStringList ListDataFolder(const QString& folder);

// Folder order: names compared without regard to letter case, ties in exact order.
bool FolderOrderLess(const QString& a, const QString& b);

// Whether the folder holds a regular, non-hidden file of that name.
bool DataFileExists(const QString& folder, const QString& fileName);

// Deletes a data file; false when it could not be deleted.
bool DeleteDataFile(const QString& path);

// What stands at a path, seen without following a link.
struct DataEntry {
    enum class Kind { Missing, File, Link, Other } kind = Kind::Missing;
    qint64 length = 0;
};
// Throws DataFileError (Read) when the path cannot be looked at.
DataEntry LookAtDataFile(const QString& path);

// Opens a data file for reading and writing like OpenDataFile, as a bare
// descriptor that the caller closes: never through a link in the last
// component (ELOOP), a read-only file made writable, a refused access ending
// the program after the lock message. `flags` may add O_CREAT; without it a
// missing file gives -1 with errno ENOENT. Throws DataFileError otherwise.
int OpenDataDescriptor(const QString& path, int flags);

// The whole content of a data file, opened like OpenDataFile (a read-only file
// is made writable; a refused access shows the lock message and ends the
// program) but never created: nullopt when it does not exist. Throws
// DataFileError, with ELOOP for a link.
std::optional<QByteArray> ReadDataFile(const QString& path);

// Makes a new data file holding `content` without ever replacing or writing
// through what already has the name: the content is written and flushed under
// a hidden name in the same folder, which then takes the name only if no
// entry of any kind has it. Never leaves a partial file under the name.
// Throws DataFileError (Write): EEXIST when the name is taken, ELOOP when a
// link has it.
void CreateDataFile(const QString& path, const QByteArray& content);

// Writes `content` over an existing data file from its start, cuts the file
// to that length and flushes it. Not in one step: for use within a journaled
// change (core/journal.h), which puts the file back after a stop half way.
void OverwriteDataFile(const QString& path, const QByteArray& content);

// Removes a data file; nothing to do when it is gone already. Throws
// DataFileError (Delete).
void RemoveDataFile(const QString& path);

// Flushes a folder's names to the disk. Throws DataFileError (Write) naming it.
void SyncDataFolder(const QString& folder);

// The folder part of a path, ending in '/'.
QString FolderOf(const QString& path);
