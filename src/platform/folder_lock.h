#pragma once
// An advisory lock on a folder, taken on a descriptor of the folder itself
// (flock), so that no file is ever made in it. Programs that agree to take it
// exclude each other from the folder: the billing program holds its data
// folder for its whole run, and a command-line command that writes holds it
// for the command. The system gives the lock back when its holder ends,
// however it ends, so a killed holder leaves nothing to clean up.

#include <QString>

enum class FolderLockState {
    Taken,       // held by this lock until it is destroyed
    Busy,        // another holder kept it for the whole wait
    Unavailable, // the folder cannot be opened, or its file system has no such lock
};

class FolderLock {
public:
    FolderLock() = default;
    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();

    FolderLockState State() const { return state_; }

private:
    friend FolderLock LockFolder(const QString& folder, int waitMilliseconds);
    void Release();

    int descriptor_ = -1;
    FolderLockState state_ = FolderLockState::Unavailable;
};

// Takes the folder's lock exclusively, asking again for up to
// `waitMilliseconds` (0: once) while another holder has it. The descriptor is
// closed on exec, so a program this one starts never holds the lock on.
FolderLock LockFolder(const QString& folder, int waitMilliseconds);
