#pragma once
// A small tmpfs mounted over a folder for as long as a SmallDisk lives, and
// filled up on request: a real full disk for the tests that need one. Mounting
// needs root (or the right to mount); tests skip when Mounted() is false.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

class SmallDisk {
public:
    static constexpr int kPage = 4096;

    explicit SmallDisk(const QString& folder, int kilobytes = 256)
        : folder_(QFile::encodeName(folder))
    {
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k";
        mounted_ = ::mount("tmpfs", folder_.constData(), "tmpfs", 0, options.constData()) == 0;
        error_ = errno;
    }
    ~SmallDisk()
    {
        if (mounted_)
            ::umount2(folder_.constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return mounted_; }
    // Why the mount failed.
    QString Error() const { return QString::fromLocal8Bit(std::strerror(error_)); }

    // Fills the disk to the last byte with a file beside what it holds, then
    // gives back exactly `freePages` pages. False when the disk never became
    // full.
    bool Fill(int freePages = 0) const
    {
        const QByteArray spare = folder_ + "/spare";
        const QByteArray filler = folder_ + "/filler";
        const QByteArray block(kPage, 'x');
        // Held back first, so that freeing it frees whole pages.
        int fd = ::open(spare.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0)
            return false;
        bool held = true;
        for (int i = 0; i < freePages; ++i)
            held = held && ::write(fd, block.constData(), static_cast<size_t>(block.size())) == block.size();
        ::close(fd);
        fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0)
            return false;
        while (::write(fd, block.constData(), static_cast<size_t>(block.size())) > 0) {
        }
        bool full = errno == ENOSPC;
        // The last partial page, should the disk have one.
        while (::write(fd, block.constData(), 1) > 0) {
        }
        full = full && errno == ENOSPC;
        ::close(fd);
        return held && full && ::unlink(spare.constData()) == 0;
    }

private:
    QByteArray folder_;
    bool mounted_ = false;
    int error_ = 0;
};
