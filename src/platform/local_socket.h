#pragma once
// Unix-domain stream sockets for the window registry: a caller's side that
// blocks no longer than a deadline, and a listener whose connections are
// served in the event loop, one request line in, one answer line out. Plain
// system calls and QSocketNotifier: a start loads no network library for it.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <functional>

class QSocketNotifier;

namespace LocalSocket {

// A connected socket (close it with ::close), or -1. `refused` is set when
// nothing listens at `path` (a socket file left by a dead process, or none).
int Connect(const QString& path, const QDeadlineTimer& deadline, bool* refused = nullptr);
// All of `bytes`, or false.
bool WriteAll(int fd, const QByteArray& bytes, const QDeadlineTimer& deadline);
// One line without its line end; empty when none came whole before the
// deadline, the peer closed, or the line grew beyond `maxBytes`.
QByteArray ReadLine(int fd, qsizetype maxBytes, const QDeadlineTimer& deadline);

} // namespace LocalSocket

// Listens at a path for as long as it lives, reachable by this user alone.
// Each connection may send lines of at most `maxLineBytes`; each line gets the
// answer `answer` gives, with a line end. A connection that sends an
// over-long line, or stays longer than `idleMs`, is closed.
class LocalListener : public QObject {
public:
    using Answer = std::function<QByteArray(const QByteArray& line)>;

    // Whatever has the name is removed first. nullptr when the socket cannot
    // be made.
    static LocalListener* Listen(const QString& path, qsizetype maxLineBytes, int idleMs,
                                 Answer answer, QObject* parent);
    ~LocalListener() override; // stops listening and removes the socket file

    QString Path() const { return path_; }

private:
    LocalListener(int fd, QString path, qsizetype maxLineBytes, int idleMs, Answer answer,
                  QObject* parent);
    void Accept();

    int fd_;
    QString path_;
    quint64 device_ = 0; // the socket file this object made
    quint64 inode_ = 0;
    qsizetype maxLineBytes_;
    int idleMs_;
    Answer answer_;
    QSocketNotifier* notifier_ = nullptr;
};
