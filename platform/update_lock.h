#pragma once
// One run at a time in the read-modify-write of a file. The lock is an operating-system lock
// on a file beside the target, TARGET.lock, which is created when missing and never deleted:
// the safe replace renames a new file over the target, so a lock on the target itself would
// guard the old file and not the new one, while the name beside it stays one file for good.
// The system drops the lock when the process ends, however it ends, so no lock outlives a
// killed run.
//
// Usage:
//   const common::UpdateLock lock = common::LockForUpdate(path);
//   if (!lock.ok()) { ... lock.status(), lock.systemError() ... }  // change nothing
//   ... read, change, replace ...
//   // released when lock goes out of scope

#include <chrono>
#include <cstdint>
#include <string>

namespace common {

// How long a run waits for another one to finish its update before it gives up.
inline constexpr std::chrono::milliseconds kUpdateLockWait{5000};

enum class LockStatus {
    Locked,
    Held,    // another run held it the whole wait
    Failed,  // the lock file cannot be made or opened (systemError says why)
};

class UpdateLock {
public:
    UpdateLock() = default;
    ~UpdateLock();
    UpdateLock(UpdateLock&& other) noexcept;
    UpdateLock& operator=(UpdateLock&& other) noexcept;
    UpdateLock(const UpdateLock&) = delete;
    UpdateLock& operator=(const UpdateLock&) = delete;

    [[nodiscard]] bool ok() const { return status_ == LockStatus::Locked; }
    [[nodiscard]] LockStatus status() const { return status_; }
    [[nodiscard]] int systemError() const { return systemError_; }
    // The lock file's name, for messages.
    [[nodiscard]] const std::string& path() const { return path_; }

    // Lets go before the object ends.
    void Release();

private:
    friend UpdateLock LockForUpdate(const std::string& target, std::chrono::milliseconds wait);

    intptr_t handle_ = -1;
    LockStatus status_ = LockStatus::Failed;
    int systemError_ = 0;
    std::string path_;
};

// The lock file's name for a target: target + ".lock", with the target's name cut where that
// would not fit in 259 characters (then targets of one long prefix share a lock).
[[nodiscard]] std::string UpdateLockPath(const std::string& target);

// Takes the lock for target, waiting up to wait while another run holds it. A link is followed:
// the lock lies beside the file it leads to.
[[nodiscard]] UpdateLock LockForUpdate(const std::string& target,
                                       std::chrono::milliseconds wait = kUpdateLockWait);

}  // namespace common
