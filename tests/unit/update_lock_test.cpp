/*
 * Tests the lock that keeps two runs from updating one target at the same time. LockForUpdate
 * takes the target and how long to wait, and its result is ok, Held or Failed. The lock sits on a
 * file of its own beside the target, named by UpdateLockPath. It is let go by Release, when its
 * object ends or is assigned over, and by the system when the process dies. Most tests ask for the
 * second lock from the same process, so the lock has to exclude another holder there too.
 */
#include "platform/update_lock.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/file_functions.h"
#include "tests/unit/test_files.h"

using common::LockForUpdate;
using common::LockStatus;
using common::UpdateLockPath;

namespace lexinor {
namespace {

using std::chrono::milliseconds;
using test::Bytes;
using test::TempDir;

constexpr milliseconds kShortWait{200};

TEST(UpdateLock, ASecondRunWaitsItsTimeThenIsToldTheLockIsHeld) {
    TempDir dir;
    const auto target = dir.File("lang.bin");
    test::WriteBytes(target, Bytes("old"));
    auto first = LockForUpdate(target, milliseconds{0});
    ASSERT_TRUE(first.ok()) << first.systemError();
    EXPECT_EQ(first.path(), target + ".lock");

    const auto start = std::chrono::steady_clock::now();
    const auto second = LockForUpdate(target, kShortWait);
    EXPECT_EQ(second.status(), LockStatus::Held);
    // Held must not come early: the second run has to use up its whole wait first.
    EXPECT_GE(std::chrono::steady_clock::now() - start, kShortWait);

    first.Release();
    // This lock is a temporary and is let go at the end of the statement.
    EXPECT_TRUE(LockForUpdate(target, milliseconds{0}).ok());
    // The lock file stays: deleting it would let two runs lock two different files.
    EXPECT_TRUE(test::Exists(target + ".lock"));
    EXPECT_EQ(test::ReadBytes(target), Bytes("old"));
}

TEST(UpdateLock, AWaitingRunGetsTheLockAsSoonAsItIsLetGo) {
    TempDir dir;
    const auto target = dir.File("lang.bin");
    auto first = LockForUpdate(target, milliseconds{0});
    ASSERT_TRUE(first.ok());
    // The thread uses first by reference, so first must outlive it, and the test leaves it alone
    // until the join.
    std::thread holder([&first] {
        std::this_thread::sleep_for(milliseconds{150});
        first.Release();
    });
    const auto start = std::chrono::steady_clock::now();
    const auto second = LockForUpdate(target, milliseconds{10000});
    const auto waited = std::chrono::steady_clock::now() - start;
    holder.join();
    EXPECT_TRUE(second.ok());
    // The lock is free after about 150 ms and the full wait is 10 s. A limit of 5 s leaves room
    // for a slow machine and still catches a run that sleeps through its wait.
    EXPECT_LT(waited, milliseconds{5000});
}

// The replace renames a new file over the target; the lock must hold across that.
TEST(UpdateLock, HoldsWhileTheTargetIsReplaced) {
    TempDir dir;
    const auto target = dir.File("GlobalB.lzc");
    test::WriteBytes(target, Bytes("old"));
    const auto lock = LockForUpdate(target, milliseconds{0});
    ASSERT_TRUE(lock.ok());
    ASSERT_TRUE(common::ReplaceFileContents(target, Bytes("new")).ok());
    // A lock on the target itself would stay with the old file after the rename, and this second
    // run could then lock the new one.
    EXPECT_EQ(LockForUpdate(target, milliseconds{50}).status(), LockStatus::Held);
}

TEST(UpdateLock, MovedLocksKeepHoldingAndLetGoOnce) {
    TempDir dir;
    const auto target = dir.File("lang.bin");
    auto moved = LockForUpdate(target, milliseconds{0});
    ASSERT_TRUE(moved.ok());
    // moved lives on to the end of the test but no longer owns the lock, so its destructor has
    // nothing to let go.
    common::UpdateLock kept = std::move(moved);
    EXPECT_TRUE(kept.ok());
    EXPECT_EQ(LockForUpdate(target, milliseconds{0}).status(), LockStatus::Held);
    // Assigning an empty lock over a held one must let the held one go, or the next request would
    // find it taken.
    kept = common::UpdateLock();
    EXPECT_TRUE(LockForUpdate(target, milliseconds{0}).ok());
}

TEST(UpdateLock, ALockFileThatCannotBeMadeFails) {
    TempDir dir;
    const auto lock = LockForUpdate(dir.File("no/such/folder/lang.bin"), milliseconds{0});
    // Failed is kept apart from Held: waiting longer would not help where the folder is missing.
    EXPECT_EQ(lock.status(), LockStatus::Failed);
    EXPECT_NE(lock.systemError(), 0);
}

TEST(UpdateLock, TheLockNameFitsWhereTheTargetFits) {
    const std::string folder = std::string("C:") + common::kPathSeparator;
    struct Case {
        const char* reason;
        std::string target;
        std::string expected;
    };
    // 259 is the Windows limit MAX_PATH of 260 without the closing zero. Appending ".lock" would
    // make 264, so the last five characters give way: 254 + 5 = 259.
    const std::string long259 = folder + std::string(259 - folder.size(), 'x');
    // Beyond that limit the lock's name keeps the target's own length: 295 + 5 = 300.
    const std::string long300 = folder + std::string(300 - folder.size(), 'y');
    const Case cases[] = {
        {"short", folder + "lang.bin", folder + "lang.bin.lock"},
        {"as long as the system takes", long259, long259.substr(0, 254) + ".lock"},
        {"longer than that", long300, long300.substr(0, 295) + ".lock"},
        {"bare name", "lang.bin", "lang.bin.lock"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UpdateLockPath(c.target), c.expected) << c.reason;
    }
}

#ifndef _WIN32
// A link at the lock's name could make the lock create or take a file elsewhere.
TEST(UpdateLock, ALinkAtTheLocksNameIsNeverFollowed) {
    TempDir dir;
    const auto target = dir.File("lang.bin");
    std::filesystem::create_symlink(dir.File("elsewhere"), target + ".lock");
    EXPECT_EQ(LockForUpdate(target, milliseconds{0}).status(), LockStatus::Failed);
    // The link points to a file that does not exist, so following it while creating the lock file
    // would have made that file.
    EXPECT_FALSE(test::Exists(dir.File("elsewhere")));
}

TEST(UpdateLock, ALinkAndTheFilesOwnNameShareOneLock) {
    TempDir dir;
    std::filesystem::create_directory(dir.File("real"));
    const auto real = dir.File("real/lang.bin");
    test::WriteBytes(real, Bytes("old"));
    std::filesystem::create_symlink(real, dir.File("lang.bin"));
    const auto lock = LockForUpdate(dir.File("lang.bin"), milliseconds{0});
    ASSERT_TRUE(lock.ok());
    // The link is resolved before the name is made. Otherwise the two names would lead to two lock
    // files and both runs would go ahead.
    EXPECT_EQ(lock.path(), real + ".lock");
    EXPECT_EQ(LockForUpdate(real, milliseconds{0}).status(), LockStatus::Held);
}

// The system lets go of the lock of a killed run: nothing is left to wait for.
TEST(UpdateLock, AKilledHolderLeavesNoLockBehind) {
    TempDir dir;
    const auto target = dir.File("lang.bin");
    // The child reports through this pipe once it has tried to lock. Without it the parent could
    // ask before the child holds the lock.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const auto lock = LockForUpdate(target, milliseconds{0});
        const char held = lock.ok() ? 'y' : 'n';
        static_cast<void>(::write(ready[1], &held, 1));
        // The child stays here, so no destructor runs and it does not return into the test
        // program; the lock can end just with the process.
        for (;;) {
            ::pause();
        }
    }
    char held = 0;
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    ASSERT_EQ(held, 'y');
    EXPECT_EQ(LockForUpdate(target, milliseconds{50}).status(), LockStatus::Held);
    ::kill(child, SIGKILL);
    // kill merely sends the signal. Waiting for the child makes sure it has ended, and its lock
    // with it, before the last request.
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_TRUE(LockForUpdate(target, milliseconds{0}).ok());
}
#endif

}  // namespace
}  // namespace lexinor
