#pragma once
// How a command of fendrel-cli ends, and the one way it fails that is not a
// data file's: a refusal or a wrong request, with the sentence to print.

#include <QString>
#include <stdexcept>

enum ExitCode : int {
    kExitSound = 0,     // done; for check: no problem found
    kExitProblems = 1,  // check found a problem; a report the history cannot wholly vouch for
    kExitCannotRun = 2, // a wrong request, a refusal, a file that could not be read
};

class CommandError : public std::runtime_error {
public:
    explicit CommandError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message)
    {
    }
    const QString& message() const { return message_; }

private:
    QString message_;
};
