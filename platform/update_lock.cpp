/*
 * Takes an operating-system lock on a file beside the target and ties it to a movable object.
 * LockForUpdate derives the name, opens the file and polls until it has the lock or the wait is
 * over; the UpdateLock it returns unlocks and closes in Release or at its end. One object owns the
 * handle at a time, so a move leaves the source without one.
 */
#include "platform/update_lock.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "platform/file_primitives.h"
#include "platform/path.h"

namespace common {

UpdateLock::~UpdateLock() {
    Release();
}

// The source ends with no handle and status Failed, so its destructor touches nothing and its ok()
// turns false.
UpdateLock::UpdateLock(UpdateLock&& other) noexcept
    : handle_(std::exchange(other.handle_, native::kNoHandle)),
      status_(std::exchange(other.status_, LockStatus::Failed)),
      systemError_(other.systemError_),
      path_(std::move(other.path_)) {}

UpdateLock& UpdateLock::operator=(UpdateLock&& other) noexcept {
    if (this != &other) {
        // The lock held so far is let go first; overwriting handle_ would leave it open with no
        // owner.
        Release();
        handle_ = std::exchange(other.handle_, native::kNoHandle);
        status_ = std::exchange(other.status_, LockStatus::Failed);
        systemError_ = other.systemError_;
        path_ = std::move(other.path_);
    }
    return *this;
}

// May be called again, as the second call finds no handle. A status of Held is kept, so the reason
// stays readable.
void UpdateLock::Release() {
    if (handle_ != native::kNoHandle) {
        if (status_ == LockStatus::Locked) {
            native::Unlock(handle_);
        }
        native::Close(handle_);
        handle_ = native::kNoHandle;
    }
    if (status_ == LockStatus::Locked) {
        status_ = LockStatus::Failed;
    }
}

std::string UpdateLockPath(const std::string& target) {
    constexpr std::size_t kMaxPath = 259;
    constexpr std::string_view kSuffix = ".lock";
    const std::string folder = FolderOf(target);
    const std::size_t limit = std::max(kMaxPath, target.size());
    // For a folder part of 10 and a target of 258 characters, room is 259 - 10 - 5 = 244, so the
    // name of 248 loses four and the result is 259 long.
    const std::size_t room =
        limit > folder.size() + kSuffix.size() ? limit - folder.size() - kSuffix.size() : 0;
    const std::string name = target.substr(folder.size());
    return folder + name.substr(0, std::min(name.size(), room)) + std::string(kSuffix);
}

UpdateLock LockForUpdate(const std::string& target, std::chrono::milliseconds wait) {
    UpdateLock lock;
    // Beside the file the target leads to, so that a link and the file's own name share one.
    native::ReplaceTarget resolved;
    const bool followed = native::InspectReplaceTarget(target, resolved) == 0;
    lock.path_ = UpdateLockPath(followed ? resolved.path : target);
    if ((lock.systemError_ = native::OpenLockFile(lock.path_, lock.handle_)) != 0) {
        lock.status_ = LockStatus::Failed;
        return lock;
    }
    // Polled: neither platform has a wait with a time limit for these locks.
    constexpr std::chrono::milliseconds kPoll{25};
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        int error = 0;
        // Tried before the deadline is looked at, so a wait of zero still gets one attempt.
        const native::TryLockOutcome outcome = native::TryLockExclusive(lock.handle_, error);
        if (outcome == native::TryLockOutcome::Locked) {
            lock.status_ = LockStatus::Locked;
            lock.systemError_ = 0;
            return lock;
        }
        lock.systemError_ = error;
        const auto now = std::chrono::steady_clock::now();
        if (outcome == native::TryLockOutcome::Failed || now >= deadline) {
            lock.status_ =
                outcome == native::TryLockOutcome::Held ? LockStatus::Held : LockStatus::Failed;
            native::Close(lock.handle_);
            lock.handle_ = native::kNoHandle;
            return lock;
        }
        // The last sleep is cut to the time left: with 10 ms to go it sleeps 10 and not 25, then
        // tries once more.
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(kPoll, deadline - now));
    }
}

}  // namespace common
