// Two installer processes on one game at the same time: the data's update lock holds between
// Win32 processes. The first is a test program that installs as carsetta-cli does but waits,
// holding the lock, between its read of the data and its first write until the test lets it
// go on; the second is the built carsetta-cli.exe.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "installer/car_config.h"
#include "installer/undo_journal.h"
#include "platform/update_lock.h"
#include "tests/unit/installer_fixture.h"
#include "tools/jdlz/car_config_pack.h"
#include "tools/jdlz/jdlz_compress.h"

namespace carsetta {
namespace {

// A built exe as Wine sees it: its Linux path under drive Z:.
std::string WinePath(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return "Z:" + path;
}

// A process started with its standard output and error in one file.
class Process {
public:
    Process(const std::string& commandLine, const std::string& outputFile) {
        SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
        output_ = CreateFileA(outputFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        STARTUPINFOA startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = output_;
        startup.hStdError = output_;
        std::string line = commandLine;
        started_ = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                  nullptr, &startup, &info_) != FALSE;
    }
    ~Process() {
        if (started_) {
            if (Running()) {
                TerminateProcess(info_.hProcess, 99);
            }
            CloseHandle(info_.hThread);
            CloseHandle(info_.hProcess);
        }
        CloseHandle(output_);
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    [[nodiscard]] bool started() const { return started_; }
    // Ends it as Task Manager or taskkill /f would, and waits until it has gone.
    bool Kill() {
        return started_ && TerminateProcess(info_.hProcess, 99) != FALSE &&
               WaitForSingleObject(info_.hProcess, 10000) == WAIT_OBJECT_0;
    }
    [[nodiscard]] bool Running() const {
        return started_ && WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT;
    }
    // The exit code once it ended within the limit, else -1.
    int Wait(std::chrono::milliseconds limit = std::chrono::seconds(60)) {
        if (!started_ ||
            WaitForSingleObject(info_.hProcess, static_cast<DWORD>(limit.count())) !=
                WAIT_OBJECT_0) {
            return -1;
        }
        DWORD code = 0;
        GetExitCodeProcess(info_.hProcess, &code);
        return static_cast<int>(code);
    }

private:
    HANDLE output_ = INVALID_HANDLE_VALUE;
    PROCESS_INFORMATION info_{};
    bool started_ = false;
};

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string TextOf(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// A game whose slots 0 and 1 hold two cars, and a mod for each slot.
struct TwoSlotGame {
    test::TempDir dir;
    std::string game = test::MakeGameFolder(dir);
    std::string data = test::DataFile(game);
    CarRecord other = test::MakeRecord("OTHER", "other_id", "other_body", "Other Car", 9);
    CarRecord installed = test::MakeRecord("OLD", "sample_id", "sample_body", "Old Sample", 7);
    CarRecord sample = test::MakeRecord("SAMPLE", "sample_id", "sample_body", "Sample Car", 3);
    CarRecord otherMod = test::MakeRecord("OMOD", "other_id", "other_body", "Other Mod", 11);
    std::vector<uint8_t> image = test::MakeDataImage({other, installed});
    std::string sampleFile = dir.File("sample.u1car");
    std::string otherModFile = dir.File("othermod.u1car");
    std::string ready = dir.File("ready");
    std::string go = dir.File("go");

    explicit TwoSlotGame(bool compressed) {
        test::WriteBytes(data, compressed ? CompressJdlz(image) : image);
        test::WriteBytes(sampleFile, PackCarConfig(sample, 1));
        test::WriteBytes(otherModFile, PackCarConfig(otherMod, 0));
    }

    // The first process: the sample into slot 1, holding the data after its read until LetGo.
    [[nodiscard]] std::string SlowInstall() const {
        return Quoted(WinePath(SLOW_INSTALL_EXE)) + " " + Quoted(game) + " " +
               Quoted(sampleFile) + " " + Quoted(ready) + " " + Quoted(go);
    }
    void LetGo() const { test::WriteBytes(go, {}); }
    // The second: carsetta-cli installing the other mod into slot 0.
    [[nodiscard]] std::string CliInstall() const {
        return Quoted(WinePath(CARSETTA_CLI_EXE)) + " install " + Quoted(game) + " " +
               Quoted(otherModFile);
    }
    // Waits until the first process holds the data and has read it, or has ended.
    [[nodiscard]] bool WaitUntilHeld(const Process& first) const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!test::Exists(ready) && first.Running() && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return test::Exists(ready);
    }
    [[nodiscard]] std::vector<uint8_t> With(const std::vector<CarRecord>& slots) const {
        return test::MakeDataImage(slots);
    }
};

TEST(InstallTogetherAcrossProcesses, TwoInstallsIntoDifferentSlotsBothLandWithTheirStockRecords) {
    for (const bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "compressed data" : "expanded data");
        TwoSlotGame g(compressed);
        Process first(g.SlowInstall(), g.dir.File("first.txt"));
        ASSERT_TRUE(first.started());
        ASSERT_TRUE(g.WaitUntilHeld(first)) << TextOf(test::ReadBytes(g.dir.File("first.txt")));
        Process second(g.CliInstall(), g.dir.File("second.txt"));
        ASSERT_TRUE(second.started());
        // Well inside the second's wait: it cannot end while the first holds the data.
        std::this_thread::sleep_for(common::kUpdateLockWait / 4);
        EXPECT_TRUE(second.Running()) << "the second did not wait for the first";
        g.LetGo();
        EXPECT_EQ(first.Wait(), 0) << TextOf(test::ReadBytes(g.dir.File("first.txt")));
        EXPECT_EQ(second.Wait(), 0) << TextOf(test::ReadBytes(g.dir.File("second.txt")));

        EXPECT_EQ(test::ReadBytes(g.data), g.With({g.otherMod, g.sample}));
        UndoJournal journal;
        ASSERT_EQ(LoadUndoJournal(UndoJournalPath(g.data), journal), JournalLoad::Loaded);
        ASSERT_EQ(journal.entries.size(), 2u);
        ASSERT_NE(journal.Find(0), nullptr);
        ASSERT_NE(journal.Find(1), nullptr);
        EXPECT_EQ(journal.Find(0)->stock.bytes, g.other.bytes);
        EXPECT_EQ(journal.Find(1)->stock.bytes, g.installed.bytes);
    }
}

// A run killed while it holds the data leaves no lock: the next install goes at once and lands,
// and the killed run wrote nothing.
TEST(InstallTogetherAcrossProcesses, ARunKilledWhileHoldingTheDataLeavesNoLock) {
    TwoSlotGame g(true);
    const std::vector<uint8_t> before = test::ReadBytes(g.data);
    Process first(g.SlowInstall(), g.dir.File("first.txt"));
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(g.WaitUntilHeld(first)) << TextOf(test::ReadBytes(g.dir.File("first.txt")));
    ASSERT_TRUE(first.Kill());
    EXPECT_EQ(test::ReadBytes(g.data), before);

    const auto start = std::chrono::steady_clock::now();
    Process second(g.CliInstall(), g.dir.File("second.txt"));
    ASSERT_TRUE(second.started());
    EXPECT_EQ(second.Wait(), 0) << TextOf(test::ReadBytes(g.dir.File("second.txt")));
    EXPECT_LT(std::chrono::steady_clock::now() - start, common::kUpdateLockWait / 2);
    EXPECT_EQ(test::ReadBytes(g.data), g.With({g.otherMod, g.installed}));
}

TEST(InstallTogetherAcrossProcesses, ARunHeldPastTheWaitStopsWithItsMessageChangingNothing) {
    TwoSlotGame g(false);
    Process first(g.SlowInstall(), g.dir.File("first.txt"));
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(g.WaitUntilHeld(first)) << TextOf(test::ReadBytes(g.dir.File("first.txt")));
    const auto start = std::chrono::steady_clock::now();
    Process second(g.CliInstall(), g.dir.File("second.txt"));
    ASSERT_TRUE(second.started());
    EXPECT_EQ(second.Wait(), 1);
    EXPECT_GE(std::chrono::steady_clock::now() - start, common::kUpdateLockWait);
    EXPECT_EQ(test::ReadBytes(g.data), g.image) << "the second changed the data";
    const std::string said = TextOf(test::ReadBytes(g.dir.File("second.txt")));
    EXPECT_NE(said.find("carsetta-cli: " + g.data + ": another run is changing it; waited 5 "
                        "seconds, changed nothing"),
              std::string::npos)
        << said;

    // The first then writes what it read, and only its own slot is in the journal.
    g.LetGo();
    EXPECT_EQ(first.Wait(), 0) << TextOf(test::ReadBytes(g.dir.File("first.txt")));
    EXPECT_EQ(test::ReadBytes(g.data), g.With({g.other, g.sample}));
    UndoJournal journal;
    ASSERT_EQ(LoadUndoJournal(UndoJournalPath(g.data), journal), JournalLoad::Loaded);
    ASSERT_EQ(journal.entries.size(), 1u);
    ASSERT_NE(journal.Find(1), nullptr);
    EXPECT_EQ(journal.Find(1)->stock.bytes, g.installed.bytes);
}

}  // namespace
}  // namespace carsetta
