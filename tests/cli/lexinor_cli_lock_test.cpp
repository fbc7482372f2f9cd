// lexinor-cli runs that change one language file at the same time: each writing command holds
// the file's update lock from its read to its save, so a second run waits for the first, and
// one that waits too long stops having changed nothing. The program's pause before its save
// makes the runs meet at the same moment every time.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#endif

#include "platform/exe_directory.h"
#include "platform/update_lock.h"
#include "tests/cli/cli_process.h"
#include "tests/unit/language_fixture.h"
#include "tests/unit/test_files.h"

using common::GetExeDirectory;
using Clock = std::chrono::steady_clock;

namespace lexinor {
namespace {

using test::Bytes;
using test::LanguageFixture;
using test::ReadBytes;
using test::ShellQuoted;
using test::TextsOf;
using Outcome = test::ProgramRun;
constexpr const char* kProgram = test::kLexinorCli;
constexpr const char* kPause = "LEXINOR_TEST_PAUSE_BEFORE_SAVE_MS";

#define EXPECT_CONTAINS(text, part) EXPECT_NE((text).find(part), std::string::npos) << (text)

LanguageFixture FileOf(std::vector<uint32_t> hashes, std::vector<std::string> texts) {
    LanguageFixture f;
    f.hashes = std::move(hashes);
    f.texts = std::move(texts);
    return f;
}

const std::vector<std::string> kTexts = {"Start", "Options", "Quit game"};

class LexinorCliLock : public testing::Test {
protected:
    LexinorCliLock() {
        for (const char* name : {kProgram, "lang.ini", "config.ini"}) {
            std::filesystem::copy_file(GetExeDirectory() + name, dir.File(name));
        }
    }

    std::string Put(const std::string& name, const std::vector<uint8_t>& bytes) {
        test::WriteBytes(dir.File(name), bytes);
        return dir.File(name);
    }
    std::string PutLanguageFile(const std::string& name) {
        return Put(name, FileOf({0x1a2b, 0x9f3e0c41, 0xff}, kTexts).Build());
    }

    // Runs the program; with pauseMs, it waits that long between its read and its save. Each
    // run has its own output files (tag), so that runs can go side by side.
    Outcome Run(const std::vector<std::string>& args, const std::string& tag, int pauseMs = 0) {
        std::string command;
        if (pauseMs > 0) {
#ifdef _WIN32
            command = "set \"" + std::string(kPause) + "=" + std::to_string(pauseMs) + "\" && ";
#else
            command = std::string(kPause) + "=" + std::to_string(pauseMs) + " ";
#endif
        }
        command += ShellQuoted(dir.File(kProgram));
        for (const auto& arg : args) {
            command.append(" ").append(ShellQuoted(arg));
        }
        return test::RunCommandLine(command, dir.File(tag + ".out"), dir.File(tag + ".err"));
    }

    test::TempDir dir;
};

// Until another process holds the update lock of path, for at most 20 seconds; false when none
// did.
bool LockHeldElsewhere(const std::string& path) {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline) {
        common::UpdateLock probe = common::LockForUpdate(path, std::chrono::milliseconds(0));
        if (probe.status() == common::LockStatus::Held) {
            return true;
        }
        probe.Release();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// A run that waits on a lock another holds for longer than the wait: what it said, and when.
struct TimedOutcome {
    Outcome outcome;
    Clock::duration took{};
};

// The PO export of file with one msgstr changed.
std::string PoChanging(const Outcome& exported, const std::string& from, const std::string& to) {
    std::string po = exported.out;
    const std::string was = "msgstr \"" + from + "\"";
    const std::size_t at = po.find(was);
    EXPECT_NE(at, std::string::npos) << po;
    if (at != std::string::npos) {
        po.replace(at, was.size(), "msgstr \"" + to + "\"");
    }
    return po;
}

// The first run holds the file from its read to its save; the second, started in the middle,
// waits for it and then makes its own change on top of the first's.
TEST_F(LexinorCliLock, ASecondRunWaitsForTheFirstAndBothChangesLand) {
    const std::string po =
        PoChanging(Run({"export", "--format", "po", PutLanguageFile("po.bin"), "-"}, "export"),
                   "Start", "Begin");
    const std::string poFile = Put("texts.po", Bytes(po));
    const std::string textFile = Put("texts.txt", Bytes("1\t1a2b\tImported\r\n"));
    const std::string updated = Put(
        "updated.bin",
        FileOf({0x1a2b, 0x9f3e0c41, 0xff, 0x77}, {"Start", "Options", "Quit game", "New"}).Build());
    struct Case {
        const char* name;
        std::vector<std::string> first;  // {FILE} stands for the file
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"set", {"set", "{FILE}", "1", "One"}, {"One", "Two", "Quit game"}},
        {"import", {"import", "--partial", "{FILE}", textFile}, {"Imported", "Two", "Quit game"}},
        {"po", {"import", "--format", "po", "{FILE}", poFile}, {"Begin", "Two", "Quit game"}},
        {"merge", {"merge", "{FILE}", updated, "{FILE}"}, {"Start", "Two", "Quit game", "New"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = PutLanguageFile(std::string(c.name) + ".bin");
        std::vector<std::string> first = c.first;
        for (std::string& arg : first) {
            arg = arg == "{FILE}" ? file : arg;
        }
        Outcome firstRun;
        std::thread holder([&] { firstRun = Run(first, std::string(c.name) + "-first", 1500); });
        EXPECT_TRUE(LockHeldElsewhere(file)) << "the first run never held the file";
        const Outcome second = Run({"set", file, "2", "Two"}, std::string(c.name) + "-second");
        holder.join();
        EXPECT_EQ(firstRun.code, 0) << firstRun.err;
        EXPECT_EQ(second.code, 0) << second.err;
        EXPECT_EQ(TextsOf(ReadBytes(file)), c.expected);
        // The second save's backup is the first's result.
        std::vector<std::string> firstResult = c.expected;
        firstResult[1] = "Options";
        EXPECT_EQ(TextsOf(ReadBytes(file + ".bak")), firstResult);
    }
}

// A run that holds the file past the wait: every writing command stops after the wait, says
// which file and why, and changes nothing; the holder's result is what the file holds. A dry
// run changes nothing and does not wait.
TEST_F(LexinorCliLock, ARunHeldPastTheWaitStopsNamingTheFileAndChangesNothing) {
    const std::string file = PutLanguageFile("lang.bin");
    const std::string textFile = Put("texts.txt", Bytes("2\t\tImported\r\n"));
    const std::string poFile =
        Put("texts.po", Bytes(PoChanging(Run({"export", "--format", "po", file, "-"}, "export"),
                                         "Options", "Opcje")));
    const std::string updated = Put("updated.bin", ReadBytes(file));
    const std::vector<std::vector<std::string>> waiting = {
        {"set", file, "2", "Two"},
        {"import", "--partial", file, textFile},
        {"import", "--format", "po", file, poFile},
        {"merge", file, updated, file},
    };
    // Long enough that each waiter gives up while the holder still holds the file, even where
    // a program takes seconds to start.
    constexpr int kHoldMs = 12000;
    static_assert(std::chrono::milliseconds(kHoldMs) >
                  common::kUpdateLockWait + std::chrono::seconds(5));
    Outcome firstRun;
    std::thread holder([&] { firstRun = Run({"set", file, "1", "One"}, "first", kHoldMs); });
    ASSERT_TRUE(LockHeldElsewhere(file)) << "the first run never held the file";

    std::vector<TimedOutcome> outcomes(waiting.size());
    std::vector<std::thread> runs;
    for (std::size_t k = 0; k < waiting.size(); ++k) {
        runs.emplace_back([&, k] {
            const auto start = Clock::now();
            outcomes[k].outcome = Run(waiting[k], "waiting" + std::to_string(k));
            outcomes[k].took = Clock::now() - start;
        });
    }
    const auto dryStart = Clock::now();
    const Outcome dryRun = Run({"import", "--dry-run", "--partial", file, textFile}, "dry");
    const auto dryTook = Clock::now() - dryStart;
    for (std::thread& run : runs) {
        run.join();
    }
    EXPECT_EQ(dryRun.code, 0) << dryRun.err;
    EXPECT_LT(dryTook, common::kUpdateLockWait);
    for (std::size_t k = 0; k < waiting.size(); ++k) {
        SCOPED_TRACE(waiting[k][0] + " " + waiting[k][1]);
        const Outcome& r = outcomes[k].outcome;
        EXPECT_EQ(r.code, 1) << r.err;
        std::string err = r.err;
        std::erase(err, '\r');  // the Windows build's text mode
        EXPECT_EQ(err, "lexinor-cli: " + file +
                           ": another run is changing it; waited 5 seconds, changed nothing\n");
        EXPECT_GE(outcomes[k].took, common::kUpdateLockWait);
    }
    holder.join();
    EXPECT_EQ(firstRun.code, 0) << firstRun.err;
    EXPECT_EQ(TextsOf(ReadBytes(file)), (std::vector<std::string>{"One", "Options", "Quit game"}));
    EXPECT_EQ(TextsOf(ReadBytes(file + ".bak")), kTexts);
}

// A file that cannot be opened is refused as before, and no lock file is made beside it.
TEST_F(LexinorCliLock, AFileThatCannotBeOpenedGetsNoLockFile) {
    std::filesystem::create_directory(dir.File("folder"));
    for (const std::string& target : {dir.File("missing.bin"), dir.File("folder")}) {
        const Outcome r = Run({"set", target, "1", "x"}, "set");
        EXPECT_EQ(r.code, 1);
        EXPECT_CONTAINS(r.err, target + ": ");
        EXPECT_FALSE(test::Exists(target + ".lock")) << target;
    }
    const Outcome merged =
        Run({"merge", PutLanguageFile("t.bin"), PutLanguageFile("u.bin"), dir.File("new.bin")},
            "merge");
    EXPECT_EQ(merged.code, 0) << merged.err;
    EXPECT_FALSE(test::Exists(dir.File("new.bin.lock")));
}

// A run that holds the file for a minute, ended from outside as a kill or Task Manager ends a
// program: nothing of it runs on, so the system drops what it held.
class KilledRun {
public:
    KilledRun(const std::string& program, const std::vector<std::string>& args) {
#ifdef _WIN32
        std::string line = ShellQuoted(program);
        for (const auto& arg : args) {
            line.append(" ").append(ShellQuoted(arg));
        }
        SetEnvironmentVariableA(kPause, "60000");
        STARTUPINFOA startup{};
        startup.cb = sizeof(startup);
        started_ = CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                  nullptr, &startup, &info_) != FALSE;
        SetEnvironmentVariableA(kPause, nullptr);
#else
        child_ = fork();
        if (child_ == 0) {
            setenv(kPause, "60000", 1);
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const auto& arg : args) {
                argv.push_back(const_cast<char*>(arg.c_str()));
            }
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        started_ = child_ > 0;
#endif
    }
    ~KilledRun() { static_cast<void>(Kill()); }
    KilledRun(const KilledRun&) = delete;
    KilledRun& operator=(const KilledRun&) = delete;

    [[nodiscard]] bool started() const { return started_; }
    // Kills it and waits for its end; true when it ended by the kill.
    bool Kill() {
        if (!started_) {
            return false;
        }
        started_ = false;
#ifdef _WIN32
        constexpr UINT kKilled = 99;
        DWORD code = 0;
        const bool ended = TerminateProcess(info_.hProcess, kKilled) != FALSE &&
                           WaitForSingleObject(info_.hProcess, 10000) == WAIT_OBJECT_0 &&
                           GetExitCodeProcess(info_.hProcess, &code) != FALSE && code == kKilled;
        CloseHandle(info_.hThread);
        CloseHandle(info_.hProcess);
        return ended;
#else
        kill(child_, SIGKILL);
        int status = 0;
        return waitpid(child_, &status, 0) == child_ && WIFSIGNALED(status);
#endif
    }

private:
    bool started_ = false;
#ifdef _WIN32
    PROCESS_INFORMATION info_{};
#else
    pid_t child_ = -1;
#endif
};

// A run killed while it holds the file leaves no lock behind: the next one goes at once.
TEST_F(LexinorCliLock, ARunKilledWhileHoldingTheFileLeavesNoLock) {
    const std::string file = PutLanguageFile("lang.bin");
    KilledRun holder(dir.File(kProgram), {"set", file, "1", "One"});
    ASSERT_TRUE(holder.started());
    const bool held = LockHeldElsewhere(file);
    ASSERT_TRUE(holder.Kill());
    ASSERT_TRUE(held) << "the killed run never held the file";

    const auto start = Clock::now();
    const Outcome r = Run({"set", file, "2", "Two"}, "next");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_LT(Clock::now() - start, common::kUpdateLockWait / 2);
    EXPECT_EQ(TextsOf(ReadBytes(file)), (std::vector<std::string>{"Start", "Two", "Quit game"}));
}

}  // namespace
}  // namespace lexinor
