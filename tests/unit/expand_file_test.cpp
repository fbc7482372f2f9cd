/*
 * Exercises ExpandArchiveFile, which turns a JDLZ-compressed file into its expanded bytes under
 * the same name. The tests build archives with CompressJdlz in a temporary folder, run the
 * expansion, then compare the result code, the bytes at the path and often the names left in the
 * folder, since the new bytes go through a temporary file beside the archive. ReplaceSeamGuard
 * steers the names and failures of that write; other helpers limit, time or kill a run. The rule
 * behind them: after a failure or a kill the path holds the whole archive or the whole expansion,
 * never a mixture.
 */
#include "installer/expand_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "installer/jdlz.h"
#include "platform/replace_file.h"
#include "tests/unit/installer_fixture.h"
#include "tests/unit/large_file.h"
#include "tests/unit/test_files.h"
#include "tools/jdlz/jdlz_compress.h"

using common::ReplaceStep;
using common::ReplaceTempPath;

namespace carsetta {
namespace {

using test::TempDir;
using Bytes = std::vector<uint8_t>;

// Comparing the whole set of names, not just looking for the target, is what makes a forgotten
// temporary file fail a test.
std::set<std::string> Names(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// Short cycles and long runs give the compressor repeats to find: i = 0 to 99 cycles through 0 to
// 8, i = 400 to 599 gives 200 bytes of value 1. The data starts 0, 1, 2, 3, so it cannot be taken
// for a JDLZ file.
Bytes Plain() {
    Bytes b;
    for (int i = 0; i < 20000; ++i) {
        b.push_back(static_cast<uint8_t>(i % 300 < 100 ? i % 9 : i / 300));
    }
    return b;
}

TEST(ExpandArchiveFile, ResultsAndTheFileAfterwards) {
    TempDir dir;
    const Bytes plain = Plain();
    Bytes version3 = CompressJdlz(plain);
    // Byte 4 of the header is the version, and bytes 8 to 11 are the expanded size, low byte
    // first. The altered archives change only these fields and keep the body intact.
    version3[4] = 3;
    Bytes forgedSize = CompressJdlz(plain);
    forgedSize[8] = forgedSize[9] = forgedSize[10] = forgedSize[11] = 0xFF;
    // One byte more than the body produces, well within what the body could produce.
    Bytes sizeOneMore = CompressJdlz(plain);
    // 20000 + 1 is 0x4E21, so byte 8 becomes 0x21 and byte 9 becomes 0x4E. Bytes 10 and 11 are
    // already zero for a size below 65536.
    sizeOneMore[8] = static_cast<uint8_t>(plain.size() + 1);
    sizeOneMore[9] = static_cast<uint8_t>((plain.size() + 1) >> 8);
    struct Case {
        const char* reason;
        const char* name;
        bool create;
        Bytes contents;
        ExpandFileResult expected;
        Bytes after;
    };
    // The magic decides between the two refusals: without all four letters the answer is NotJdlz,
    // which is also what a second run gets on a finished file; with them, a bad header or body is
    // ExpandFailed. In every row but the first, the bytes afterwards equal the bytes before.
    const Case cases[] = {
        {"compressed", "done.lzc", true, CompressJdlz(plain), ExpandFileResult::Done, plain},
        {"missing", "missing.lzc", false, {}, ExpandFileResult::OpenFailed, {}},
        {"empty", "empty.lzc", true, {}, ExpandFileResult::EmptyFile, {}},
        {"expanded by an earlier run", "plain.lzc", true, plain, ExpandFileResult::NotJdlz, plain},
        {"shorter than a header",
         "jd.lzc",
         true,
         {'J', 'D'},
         ExpandFileResult::NotJdlz,
         {'J', 'D'}},
        {"magic only",
         "magic.lzc",
         true,
         {'J', 'D', 'L', 'Z'},
         ExpandFileResult::ExpandFailed,
         {'J', 'D', 'L', 'Z'}},
        {"version 3", "v3.lzc", true, version3, ExpandFileResult::ExpandFailed, version3},
        {"4 GiB claimed", "forged.lzc", true, forgedSize, ExpandFileResult::ExpandFailed,
         forgedSize},
        {"body ends short of the size", "short.lzc", true, sizeOneMore,
         ExpandFileResult::ExpandFailed, sizeOneMore},
    };
    for (const auto& c : cases) {
        const auto path = dir.File(c.name);
        if (c.create) {
            test::WriteBytes(path, c.contents);
        }
        EXPECT_EQ(ExpandArchiveFile(path), c.expected) << c.reason;
        if (c.create) {
            EXPECT_EQ(test::ReadBytes(path), c.after) << c.reason;
        }
    }
    // A folder exists but cannot be opened as a file, so it shares the result of a missing one.
    EXPECT_EQ(ExpandArchiveFile(dir.Path().string()), ExpandFileResult::OpenFailed);
    // No temporary file is left behind.
    EXPECT_EQ(Names(dir.Path()).size(), std::size(cases) - 1);
}

TEST(ExpandArchiveFile, FilesOf2GiBOrMoreAreJudgedByTheirFirstBytes) {
    // A huge file that is not compressed must still count as NotJdlz, not as a failure. The length
    // 4 GiB + 64 has 64 in its low 32 bits, so code that cut it to 32 bits would take the file for
    // a tiny one.
    TempDir dir;
    const Bytes archive = CompressJdlz(Plain());
    struct Case {
        const char* reason;
        Bytes head;
        uint64_t size;
        ExpandFileResult expected;
    };
    const Case cases[] = {
        {"2 GiB, not compressed", Plain(), test::kTwoGiB, ExpandFileResult::NotJdlz},
        {"4 GiB + 64, not compressed", Plain(), 2 * test::kTwoGiB + 64, ExpandFileResult::NotJdlz},
        // Compressed, but too long to be read whole.
        {"2 GiB, JDLZ", archive, test::kTwoGiB, ExpandFileResult::OpenFailed},
        {"4 GiB + 64, JDLZ", archive, 2 * test::kTwoGiB + 64, ExpandFileResult::OpenFailed},
    };
    for (const auto& c : cases) {
        const auto path = dir.File("GlobalB.lzc");
        test::WriteSparseFile(path, c.head, c.size);
        EXPECT_EQ(ExpandArchiveFile(path), c.expected) << c.reason;
        EXPECT_EQ(std::filesystem::file_size(path), c.size) << c.reason;
        EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"GlobalB.lzc"}) << c.reason;
    }
}

// What a mod archive unpacked into GLOBAL\ could leave at the names the expansion's temporary
// file may take: the fixed name earlier versions used and the first names of the current scheme.
TEST(ExpandArchiveFile, ThingsPlantedAtTemporaryNamesAreNeitherOpenedNorFollowed) {
    TempDir dir;
    const auto path = dir.File("GlobalB.lzc");
    const auto victim = dir.File("victim.dat");
    test::WriteBytes(path, CompressJdlz(Plain()));
    test::WriteBytes(victim, {'k', 'e', 'e', 'p'});
    // Replaces the last letter, giving GlobalB.lz~. The hard links share their content with
    // victim.dat, so a write through one of them would show up in the victim.
    std::string oldName = path;
    oldName.back() = '~';
    std::filesystem::create_hard_link(victim, oldName);
    std::filesystem::create_hard_link(victim, ReplaceTempPath(path, 1));
    std::filesystem::create_directory(ReplaceTempPath(path, 2));
#ifndef _WIN32
    std::filesystem::create_symlink(victim, ReplaceTempPath(path, 3));
    // The link points to nothing: an open that follows links and may create files would bring
    // "nowhere" into being, which is checked below.
    std::filesystem::create_symlink(dir.File("nowhere"), ReplaceTempPath(path, 4));
    // Opening a FIFO for writing waits for a reader that never comes, hence the 20 second limit
    // around the run. The result must be asserted, or the test would go on without the obstacle.
    ASSERT_EQ(::mkfifo(ReplaceTempPath(path, 5).c_str(), 0644), 0);
    std::filesystem::create_symlink(victim, path + "~");
    test::ReplaceSeamGuard seam;
    EXPECT_TRUE(test::RunsWithin(std::chrono::seconds(20), [&] {
        // Starting the tokens at 1 makes the planted names the first ones the write tries; with
        // other tokens it could miss them all and prove nothing.
        seam.TokensFrom(1);
        return ExpandArchiveFile(path) == ExpandFileResult::Done;
    }));
    EXPECT_FALSE(test::Exists(dir.File("nowhere")));
    // The archive, the victim, the old name, the five numbered names and the one ending in "~"
    // make nine, so each planted entry is still there and no temporary file was added.
    EXPECT_EQ(Names(dir.Path()).size(), 9u);
#else
    test::ReplaceSeamGuard seam;
    seam.TokensFrom(1);
    EXPECT_EQ(ExpandArchiveFile(path), ExpandFileResult::Done);
    EXPECT_EQ(Names(dir.Path()).size(), 5u);
#endif
    // symlink_status does not follow links, so this fails if the path itself has become a link,
    // even one to a regular file.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path)));
    EXPECT_EQ(test::ReadBytes(path), Plain());
    EXPECT_EQ(test::ReadBytes(victim), (Bytes{'k', 'e', 'e', 'p'}));
    EXPECT_TRUE(std::filesystem::is_empty(ReplaceTempPath(path, 2)));
}

TEST(ExpandArchiveFile, ResultsWhenAStepOfTheWriteFails) {
    struct Case {
        ReplaceStep step;
        ExpandFileResult expected;
    };
    // Only a failure to create the temporary file is told apart; from the first write to the final
    // replacement the caller sees a single WriteFailed.
    const Case cases[] = {
        {ReplaceStep::CreateTemp, ExpandFileResult::CreateFailed},
        {ReplaceStep::Write, ExpandFileResult::WriteFailed},
        {ReplaceStep::Flush, ExpandFileResult::WriteFailed},
        {ReplaceStep::Close, ExpandFileResult::WriteFailed},
        {ReplaceStep::Replace, ExpandFileResult::WriteFailed},
    };
    for (const auto& c : cases) {
        // A fresh folder for each step keeps a leftover of one case from being blamed on the next.
        TempDir dir;
        const auto path = dir.File("GlobalB.lzc");
        const Bytes archive = CompressJdlz(Plain());
        test::WriteBytes(path, archive);
        test::ReplaceSeamGuard seam;
        seam.FailAt(c.step, 28);
        EXPECT_EQ(ExpandArchiveFile(path), c.expected) << static_cast<int>(c.step);
        EXPECT_EQ(test::ReadBytes(path), archive);
        EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"GlobalB.lzc"});
    }
}

TEST(ExpandArchiveFile, AFileThatCannotBeWrittenStaysAsItWas) {
    TempDir dir;
    const auto path = dir.File("GlobalB.lzc");
    const Bytes archive = CompressJdlz(Plain());
    test::WriteBytes(path, archive);
    test::SetReadOnly(path, true);
    // Some accounts, such as root, may write to read-only files; the refusal cannot be provoked
    // there, so the mark is taken off again and the test skipped.
    if (!test::ReadOnlyStopsWrites(path)) {
        test::SetReadOnly(path, false);
        GTEST_SKIP() << "read-only files are writable here";
    }
    // On POSIX a rename asks for write permission on the folder, not on the file it replaces, so
    // the file's own read-only state has to be respected before the replacement. It is reported as
    // CreateFailed.
    EXPECT_TRUE(test::RunWithFailingWrites(
        [&] { return ExpandArchiveFile(path) == ExpandFileResult::CreateFailed; }));
    test::SetReadOnly(path, false);
    EXPECT_EQ(test::ReadBytes(path), archive);
    EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"GlobalB.lzc"});
}

TEST(ExpandArchiveFile, AFailedWriteLeavesTheArchiveWhole) {
    if (!test::CanLimitFileSize()) {
        GTEST_SKIP() << "no file size limit on this system";
    }
    TempDir dir;
    const auto path = dir.File("GlobalB.lzc");
    const Bytes archive = CompressJdlz(Plain());
    test::WriteBytes(path, archive);
    // The expansion is 20000 bytes, well over the limit of 4096, so the write breaks off with part
    // of the data stored. The archive was written before the limit applies.
    EXPECT_TRUE(test::RunWithFailingWrites(
        [&] { return ExpandArchiveFile(path) == ExpandFileResult::WriteFailed; }, 4096));
    EXPECT_EQ(test::ReadBytes(path), archive);
    EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"GlobalB.lzc"});
}

#ifndef _WIN32
TEST(ExpandArchiveFile, AKillAtAnyMomentLeavesTheArchiveOrTheExpandedFileWhole) {
    Bytes plain;
    // Builds a little over 1 MiB of text so that a run lasts long enough to be hit midway. The
    // multiplication scatters the numbers: i = 1 gives 7919, i = 13 gives 102947 % 100003 = 2944.
    for (uint32_t i = 0; plain.size() < (1u << 20); ++i) {
        const std::string line = "record " + std::to_string(i * 7919u % 100003u) + "\n";
        plain.insert(plain.end(), line.begin(), line.end());
    }
    const Bytes archive = CompressJdlz(plain);
    TempDir dir;
    const auto path = dir.File("GlobalB.lzc");
    test::WriteBytes(path, archive);
    // One undisturbed run is timed first, so that the window for the kills fits the speed of this
    // machine.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(ExpandArchiveFile(path), ExpandFileResult::Done);
    const auto expandTime = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);
    int archiveSeen = 0;
    int expandedSeen = 0;
    for (uint32_t round = 0; test::MoreKillRounds(round, 40, archiveSeen, expandedSeen); ++round) {
        // The round before may have finished the expansion, so every round has to start from the
        // archive again.
        test::WriteBytes(path, archive);
        test::KillAtRandomMoment(
            round, test::KillWindow(expandTime * 4 + std::chrono::microseconds(100), round, 40),
            plain.size(), [&] { static_cast<void>(ExpandArchiveFile(path)); });
        const Bytes now = test::ReadBytes(path);
        // Anything other than the archive must be the complete expansion; a cut or mixed file
        // fails here.
        if (now == archive) {
            ++archiveSeen;
        } else {
            ++expandedSeen;
            EXPECT_EQ(now, plain) << "round " << round;
        }
    }
    // Both outcomes must have occurred, otherwise the kills all fell on one side of the
    // replacement and the test showed little.
    EXPECT_GT(archiveSeen, 0);
    EXPECT_GT(expandedSeen, 0);
    test::WriteBytes(path, archive);
    // Whatever the killed runs left in the folder must not hinder a later normal run.
    EXPECT_EQ(ExpandArchiveFile(path), ExpandFileResult::Done);
    EXPECT_EQ(test::ReadBytes(path), plain);
}

// Two runs on one file at once: each expands it or finds it expanded; none reports a failure.
TEST(ExpandArchiveFile, ConcurrentRunsEachSucceed) {
    const Bytes plain = Plain();
    const Bytes archive = CompressJdlz(plain);
    TempDir dir;
    const auto path = dir.File("GlobalB.lzc");
    for (int round = 0; round < 60; ++round) {
        test::WriteBytes(path, archive);
        const auto run = [&] {
            const auto result = ExpandArchiveFile(path);
            // NotJdlz is a success here: the other process replaced the file before this one read
            // it.
            return result == ExpandFileResult::Done || result == ExpandFileResult::NotJdlz;
        };
        // The child leaves through _exit, which skips destructors and the test framework's
        // shutdown; otherwise it could delete the folder the parent is still using.
        const pid_t other = ::fork();
        if (other == 0) {
            ::_exit(run() ? 0 : 1);
        }
        EXPECT_TRUE(run()) << "round " << round;
        int status = 0;
        ::waitpid(other, &status, 0);
        // The child cannot report through the parent's test results, so its exit status carries
        // the answer, and a crash counts as a failure too.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
        EXPECT_EQ(test::ReadBytes(path), plain) << "round " << round;
    }
    EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"GlobalB.lzc"});
}
#endif

}  // namespace
}  // namespace carsetta
