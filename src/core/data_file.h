#pragma once
// The one way both programs open a data file: two numbered slots, files opened
// for reading and writing, shared, created when missing. Nothing stays open
// between events; every handler closes what it opened.
//
// Failures: a refused access shows the lock message through the installed
// handler and ends the program. Every other failure (missing folder, a name the
// file system refuses, a busy slot, a read or write that fails) is thrown as
// DataFileError, so that no failure passes as success.

#include "core/money.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

class DataFileError : public std::runtime_error {
public:
    enum class Action { Open, Read, Write, Delete };
    DataFileError(Action action, QString path, int errorNumber);

    Action action() const { return action_; }
    const QString& path() const { return path_; }
    int errorNumber() const { return errorNumber_; }
    // A sentence for the user that names the file and the reason.
    QString UserMessage() const;

private:
    Action action_;
    QString path_;
    int errorNumber_;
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
    void Close();

private:
    friend void OpenDataFileInSlot(int, const QString&);
    int fd_ = -1;
    qint64 position_ = 0;
    QString path_;
};

// Slot 1 or slot 2.
DataSlot& Slot(int number);

void OpenDataFile(const QString& path);  // into slot 1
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
