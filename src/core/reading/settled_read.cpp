#include "core/reading/settled_read.h"

#include "core/disk/file_calls.h"

#include <QFile>

#include <ctime>
#include <sys/stat.h>

namespace {

struct FolderStamp {
    bool found = false;
    timespec modified {};
    timespec changed {};

    bool operator==(const FolderStamp& other) const
    {
        return found == other.found && modified.tv_sec == other.modified.tv_sec
            && modified.tv_nsec == other.modified.tv_nsec
            && changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

FolderStamp StampOf(const QString& folder)
{
    struct stat info {};
    if (FileCalls::LStat(QFile::encodeName(folder), &info) != 0)
        return FolderStamp{};
    return FolderStamp{true, info.st_mtim, info.st_ctim};
}

qint64 NanosecondsOf(const timespec& moment)
{
    return qint64(moment.tv_sec) * 1000000000 + moment.tv_nsec;
}

} // namespace

bool ReadSettled(const QString& dataFolder, const std::function<void(const CommittedView&)>& read)
{
    // A folder's change time comes from a coarse clock: two changes within
    // one of its ticks may leave the same stamp. A folder changed that
    // recently is given time to settle first, so that a change while it is
    // read always moves the stamp.
    constexpr qint64 kTick = 30 * 1000000;
    constexpr int kTries = 40;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        const FolderStamp before = StampOf(dataFolder);
        timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        const qint64 age = NanosecondsOf(now) - NanosecondsOf(before.changed);
        if (before.found && age >= 0 && age < kTick) {
            const timespec pause {0, static_cast<long>(kTick)};
            ::nanosleep(&pause, nullptr);
            continue;
        }
        read(CommittedView(dataFolder));
        if (StampOf(dataFolder) == before)
            return true;
    }
    return false;
}
