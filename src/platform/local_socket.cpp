/*
 * Unix-domain stream sockets for short request/answer exchanges. On the caller's side, Connect,
 * WriteAll and ReadLine keep each socket non-blocking and wait in WaitFor's poll, so no call
 * outlasts the caller's deadline. On the listener's side, each wake-up of the notifier accepts
 * every pending connection into a Connection owned by the listener. Each Connection reads lines,
 * answers them through the shared Answer function and deletes itself when done. The listener
 * removes its socket file only when device and inode still match the file it made.
 */
#include "platform/local_socket.h"

#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The struct is zeroed first, which also supplies sun_path's terminating zero. That is why a name
// must be shorter than sun_path, and an empty name is refused.
bool AddressOf(const QString& path, sockaddr_un* address)
{
    const QByteArray name = QFile::encodeName(path);
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    if (name.isEmpty() || name.size() >= static_cast<qsizetype>(sizeof address->sun_path))
        return false;
    std::memcpy(address->sun_path, name.constData(), static_cast<size_t>(name.size()));
    return true;
}

// Waits for `events` on `fd` until the deadline; false on time-out or error.
bool WaitFor(int fd, short events, const QDeadlineTimer& deadline)
{
    for (;;) {
        pollfd entry{fd, events, 0};
        // remainingTime gives -1 for a deadline that never expires, which becomes poll's
        // wait-forever. It gives 0 once the deadline has passed, and then nothing is polled.
        const qint64 left = deadline.remainingTime();
        if (left == 0)
            return false;
        const int ready = ::poll(&entry, 1, left < 0 ? -1 : static_cast<int>(left));
        if (ready > 0)
            return true;
        // An interrupted poll is repeated with whatever time is then left; a time-out or any other
        // error ends the wait.
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

// One accepted connection: reads lines as they come, answers each, and goes
// when the peer closes, a line is too long, or its time is up. Answers are
// written only as far as the peer takes them at once, so that no peer holds
// up the event loop: the rest waits for room, and meanwhile nothing more is
// read from that peer. A peer that never reads is dropped when its time is up.
class Connection : public QObject {
public:
    // The idle time is counted from acceptance, not from the last line, so after idleMs the
    // connection closes even while it is still active.
    Connection(int fd, qsizetype maxLineBytes, int idleMs, const LocalListener::Answer& answer,
               QObject* parent)
        : QObject(parent), fd_(fd), maxLineBytes_(maxLineBytes), answer_(answer),
          notifier_(new QSocketNotifier(fd, QSocketNotifier::Read, this)),
          room_(new QSocketNotifier(fd, QSocketNotifier::Write, this))
    {
        // A write notifier on a socket with room would fire on every pass of the event loop, so it
        // waits until a send finds no room.
        room_->setEnabled(false);
        connect(notifier_, &QSocketNotifier::activated, this, [this] { Read(); });
        connect(room_, &QSocketNotifier::activated, this, [this] { Flush(); });
        QTimer::singleShot(idleMs, this, [this] { Close(); });
    }
    ~Connection() override
    {
        if (fd_ >= 0)
            ::close(fd_);
    }

private:
    void Read()
    {
        char chunk[512];
        const ssize_t got = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
        // A wake-up with nothing to read is ignored. got 0 means the peer closed, and both that
        // and any other error end the connection.
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return;
        if (got <= 0) {
            Close();
            return;
        }
        buffer_.append(chunk, got);
        AnswerLines();
    }
    // Answers the whole lines read so far, while the peer takes the answers.
    void AnswerLines()
    {
        qsizetype end;
        // Only one answer is outstanding at a time: while unsent_ holds bytes, no further line is
        // taken from buffer_, so answers go out in request order.
        while (unsent_.isEmpty() && (end = buffer_.indexOf('\n')) >= 0) {
            // end is the line's length without its '\n'. With maxLineBytes_ 100, a 100-byte line
            // passes and a 101-byte one closes the connection.
            if (end > maxLineBytes_) {
                Close();
                return;
            }
            const QByteArray line = buffer_.left(end);
            buffer_.remove(0, end + 1);
            // trimmed() strips surrounding white space, so a line ending in "\r\n" reaches answer_
            // without the '\r'.
            unsent_ = answer_(line.trimmed()) + '\n';
            if (!Flush())
                return;
        }
        // Bytes past the limit with no line end can never form an allowed line, so the connection
        // closes now rather than when its time runs out.
        if (buffer_.size() > maxLineBytes_)
            Close();
    }
    // Sends what the peer takes now; false when the connection is closed.
    bool Flush()
    {
        while (!unsent_.isEmpty()) {
            const ssize_t put = ::send(fd_, unsent_.constData(), static_cast<size_t>(unsent_.size()),
                                       MSG_NOSIGNAL | MSG_DONTWAIT);
            if (put > 0) {
                unsent_.remove(0, put);
                continue;
            }
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                // Reading stops while an answer waits, so the peer cannot pile more requests into
                // buffer_. room_ calls Flush again once the socket can take more.
                notifier_->setEnabled(false);
                room_->setEnabled(true);
                return true;
            }
            Close();
            return false;
        }
        // room_ being enabled means this Flush came from the write notifier after a stall. Reading
        // resumes, and lines buffered during the stall are answered now, since no new read may
        // arrive to trigger them.
        if (room_->isEnabled()) {
            room_->setEnabled(false);
            notifier_->setEnabled(true);
            AnswerLines();
        }
        // AnswerLines may have closed the connection, which leaves fd_ at -1.
        return fd_ >= 0;
    }
    void Close()
    {
        notifier_->setEnabled(false);
        room_->setEnabled(false);
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
        // deleteLater rather than delete, because Close runs inside this object's own notifier and
        // timer slots.
        deleteLater();
    }

    int fd_;
    qsizetype maxLineBytes_;
    LocalListener::Answer answer_;
    QSocketNotifier* notifier_;
    QSocketNotifier* room_;
    QByteArray buffer_;
    QByteArray unsent_;
};

} // namespace

namespace LocalSocket {

int Connect(const QString& path, const QDeadlineTimer& deadline, bool* refused)
{
    if (refused)
        *refused = false;
    sockaddr_un address;
    if (!AddressOf(path, &address))
        return -1;
    // The socket is non-blocking from the start, so connect itself cannot wait past the deadline.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    int result;
    do
        result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    while (result != 0 && errno == EINTR);
    // A non-blocking connect to a listener whose queue is full gives EAGAIN. The outcome is then
    // read from SO_ERROR once the socket is writable, and ETIMEDOUT stands if that wait fails.
    if (result != 0 && (errno == EAGAIN || errno == EINPROGRESS)) {
        // A listener whose queue is full: wait for room, as long as allowed.
        int error = ETIMEDOUT;
        socklen_t size = sizeof error;
        if (WaitFor(fd, POLLOUT, deadline))
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
        result = error == 0 ? 0 : -1;
        // errno is set from the final result, so the refused test below sees the same cause as it
        // would after a direct connect.
        errno = error;
    }
    if (result != 0) {
        // ECONNREFUSED means a socket file with no listener, and ENOENT means no file at all. A
        // time-out leaves refused false, so a busy listener is not taken for a dead one.
        if (refused)
            *refused = errno == ECONNREFUSED || errno == ENOENT;
        ::close(fd);
        return -1;
    }
    return fd;
}

// Sends in pieces as the peer takes them and waits for room until the deadline. MSG_NOSIGNAL turns
// a closed peer into an error return instead of SIGPIPE.
bool WriteAll(int fd, const QByteArray& bytes, const QDeadlineTimer& deadline)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::send(fd, bytes.constData() + done,
                                   static_cast<size_t>(bytes.size() - done),
                                   MSG_NOSIGNAL | MSG_DONTWAIT);
        if (put > 0) {
            done += put;
            continue;
        }
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(fd, POLLOUT, deadline))
            continue;
        return false;
    }
    return true;
}

// Returns as soon as a line end arrives within the limit. With maxBytes 4, "abcd\n" gives "abcd",
// while "abcde\n" gives empty.
QByteArray ReadLine(int fd, qsizetype maxBytes, const QDeadlineTimer& deadline)
{
    QByteArray line;
    for (;;) {
        char chunk[256];
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (got > 0) {
            line.append(chunk, got);
            const qsizetype end = line.indexOf('\n');
            if (end >= 0)
                return end > maxBytes ? QByteArray() : line.left(end);
            // Without a line end, more than maxBytes bytes already fails, since no allowed line
            // can follow.
            if (line.size() > maxBytes)
                return QByteArray();
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(fd, POLLIN, deadline))
            continue;
        // Empty is also what the peer closing (got 0) and a bare "\n" return, so a caller cannot
        // tell these apart.
        return QByteArray();
    }
}

} // namespace LocalSocket

LocalListener* LocalListener::Listen(const QString& path, qsizetype maxLineBytes, int idleMs,
                                     Answer answer, QObject* parent)
{
    sockaddr_un address;
    if (!AddressOf(path, &address))
        return nullptr;
    ::unlink(address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return nullptr;
    // Nobody can connect before listen(): the mode is set in between.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return nullptr;
    }
    // Mode 0600 is set before listen. Connecting needs write permission on the socket file, so
    // only the owner can connect. A failure here also removes the file that bind made.
    if (::chmod(address.sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(fd, 16) != 0) {
        ::unlink(address.sun_path);
        ::close(fd);
        return nullptr;
    }
    struct stat info {};
    (void)::lstat(address.sun_path, &info);
    auto* listener = new LocalListener(fd, path, maxLineBytes, idleMs, std::move(answer), parent);
    listener->device_ = info.st_dev;
    listener->inode_ = info.st_ino;
    return listener;
}

LocalListener::LocalListener(int fd, QString path, qsizetype maxLineBytes, int idleMs,
                             Answer answer, QObject* parent)
    : QObject(parent), fd_(fd), path_(std::move(path)), maxLineBytes_(maxLineBytes),
      idleMs_(idleMs), answer_(std::move(answer)),
      notifier_(new QSocketNotifier(fd, QSocketNotifier::Read, this))
{
    connect(notifier_, &QSocketNotifier::activated, this, [this] { Accept(); });
}

LocalListener::~LocalListener()
{
    // The notifier is deleted before its descriptor is closed, so it never watches a closed
    // descriptor.
    delete notifier_;
    ::close(fd_);
    // Only the socket this object made: another may have its name by now.
    const QByteArray name = QFile::encodeName(path_);
    struct stat info {};
    if (::lstat(name.constData(), &info) == 0 && S_ISSOCK(info.st_mode)
        && info.st_dev == device_ && info.st_ino == inode_)
        ::unlink(name.constData());
}

void LocalListener::Accept()
{
    for (;;) {
        // accept4 loops until EAGAIN to take every pending connection on one wake-up. Each
        // accepted socket is non-blocking for Connection's reads and sends.
        const int connection = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (connection < 0) {
            if (errno == EINTR)
                continue;
            return; // EAGAIN: none left; anything else: try at the next wake-up
        }
        // The Connection is a child of the listener, so destroying the listener also destroys
        // connections that are still open.
        new Connection(connection, maxLineBytes_, idleMs_, answer_, this);
    }
}
