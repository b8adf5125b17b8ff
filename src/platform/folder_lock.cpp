/*
 * Takes an exclusive flock on a folder's own descriptor, asking again every 50 ms until a deadline
 * while another holder has it. LockFolder is the only code that fills a FolderLock. Moving hands
 * the descriptor on and leaves the source at -1 and Unavailable, so only one object closes it, on
 * reassignment or destruction.
 */
#include "platform/folder_lock.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

FolderLock::FolderLock(FolderLock&& other) noexcept
    : descriptor_(other.descriptor_), state_(other.state_)
{
    // Without this, the moved-from object's destructor would close the descriptor the new owner
    // now holds.
    other.descriptor_ = -1;
    other.state_ = FolderLockState::Unavailable;
}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept
{
    if (this != &other) {
        // Any lock this object already holds is given back before it takes over the other's.
        Release();
        descriptor_ = other.descriptor_;
        state_ = other.state_;
        other.descriptor_ = -1;
        other.state_ = FolderLockState::Unavailable;
    }
    return *this;
}

FolderLock::~FolderLock()
{
    Release();
}

void FolderLock::Release()
{
    // Closing the one descriptor of the lock's open folder gives it back.
    if (descriptor_ >= 0)
        ::close(descriptor_);
    descriptor_ = -1;
}

FolderLock LockFolder(const QString& folder, int waitMilliseconds)
{
    FolderLock lock;
    const int descriptor =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return lock;
    // With waitMilliseconds 0 the deadline has passed by the first EWOULDBLOCK, so the lock is
    // asked for once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
    for (;;) {
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
            lock.descriptor_ = descriptor;
            lock.state_ = FolderLockState::Taken;
            return lock;
        }
        const int error = errno;
        if (error == EINTR)
            continue;
        // Anything but a holder (a network file system without flock, no
        // lock memory) leaves the folder unlocked rather than unusable.
        if (error != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
            // Busy only means a holder kept the lock up to the deadline; any other error reports
            // Unavailable.
            lock.state_ = error == EWOULDBLOCK ? FolderLockState::Busy : FolderLockState::Unavailable;
            ::close(descriptor);
            return lock;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}
