#pragma once
// The one way the data-file layer fails: DataFileError, thrown with the file,
// what was being done to it and the system's reason; its UserMessage is the
// text every handler shows. And the one failure that is not thrown: a refused
// access, which shows the lock message and ends the program.

#include <QString>
#include <functional>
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

    // For an action that words its messages its own way: `fault` in place of
    // the sentence that names the file and the reason, `outcome` in place of
    // "Nothing was changed." once every file is back. An undo left pending
    // asks for a restart whatever the action.
    void SetFault(QString fault) { fault_ = std::move(fault); }
    void SetOutcome(QString outcome) { outcome_ = std::move(outcome); }
    bool HasOwnFault() const { return !fault_.isEmpty(); }

    // "The data file "<path>" cannot be <action>: <reason>.", whatever the
    // reason (a link in the file's place included).
    QString PlainFault() const;
    // A sentence for the user that names the file and the reason, and says
    // what became of the action.
    QString UserMessage() const;

private:
    Action action_;
    QString path_;
    int errorNumber_;
    bool undoPending_ = false;
    QString fault_;
    QString outcome_;
};

// The three sentences shown when a data file cannot be opened for lack of access.
QString LockMessageText();

// Shows the lock message; the program ends once it returns. The default
// handler writes the message to standard error.
void SetAccessRefusedHandler(std::function<void(const QString& message)> handler);

// Hands `message` to the installed handler and returns: for a data-file layer
// elsewhere (the printing module's) whose refusals this program must show.
void ReportAccessRefused(const QString& message);

// Whether the system's reason is a refused access (EACCES, EPERM, EROFS):
// the lock message's case.
bool IsAccessRefused(int errorNumber);

// Shows the lock message through the installed handler, then ends the program.
[[noreturn]] void EndWithLockMessage();
