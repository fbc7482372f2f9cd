/*
 * Runs ReplaceFileContents on real files in temporary folders and checks what is left on disk
 * afterwards. A typical test lays out a target and perhaps an older .bak, replaces the content,
 * then compares the bytes, the backup and the folder listing, so a leftover temporary shows up as
 * an extra name. Content goes in as one span or through a producer that appends pieces to a sink.
 * A seam guard makes a chosen step fail, or fixes the tokens so that a test can occupy the
 * temporary names beforehand. Modes, links, fifos and size limits are tested outside Windows only.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/file_functions.h"
#include "platform/replace_file.h"
#include "tests/unit/test_files.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#endif

using common::ContentProducer;
using common::ContentSink;
using common::kPathSeparator;
using common::kReplaceWriteSize;
using common::NextReplaceToken;
using common::ReplaceFileContents;
using common::ReplaceSeamForTesting;
using common::ReplaceStatus;
using common::ReplaceStep;
using common::ReplaceTempPath;
using common::SystemErrorText;

namespace lexinor {
namespace {

using test::Bytes;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// Lists one level of the folder, with files, folders and links alike. Comparing the set with the
// exact names expected catches strays that a check of single files would miss.
std::set<std::string> Names(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

TEST(ReplaceFile, CreatesAndReplacesLeavingNothingElseBehind) {
    TempDir dir;
    const auto path = dir.File("out.bin");
    auto result = ReplaceFileContents(path, Bytes("first"));
    EXPECT_TRUE(result.ok());
    EXPECT_FALSE(result.backupMade);
    EXPECT_EQ(ReadBytes(path), Bytes("first"));
    result = ReplaceFileContents(path, Bytes("2nd"));
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(ReadBytes(path), Bytes("2nd"));
    // An empty span must leave an existing file of zero bytes; it is neither an error nor a
    // request to delete.
    EXPECT_TRUE(ReplaceFileContents(path, std::span<const uint8_t>()).ok());  // a content too
    EXPECT_TRUE(ReadBytes(path).empty());
    EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"out.bin"});
}

// Pieces of these sizes, each filled with its own index, and the whole they make.
struct Pieces {
    std::vector<std::size_t> sizes;
    // Piece k is filled with k + 1, so sizes {1, 0, 7} give one byte 1 followed by seven bytes 3.
    // A lost, doubled or swapped piece therefore changes the result. The value wraps at a byte:
    // the 256th piece holds 0 and the 257th holds 1, but neighbours still differ.
    [[nodiscard]] std::vector<uint8_t> Whole() const {
        std::vector<uint8_t> whole;
        for (std::size_t k = 0; k < sizes.size(); ++k) {
            whole.insert(whole.end(), sizes[k], static_cast<uint8_t>(k + 1));
        }
        return whole;
    }
    // Hands the pieces on; false at the end when fail is set. Counts the refused appends.
    [[nodiscard]] ContentProducer Producer(bool fail = false, int* refused = nullptr) const {
        // The lambda keeps a pointer to this object and to the counter, so both must outlive the
        // producer.
        return [this, fail, refused](ContentSink& sink) {
            const std::vector<uint8_t> whole = Whole();
            std::size_t at = 0;
            for (const std::size_t size : sizes) {
                // A refused append does not end the loop. The sink has to put up with further
                // pieces after a failure, and the counter shows that it keeps refusing them.
                if (!sink.Append(std::span<const uint8_t>(whole).subspan(at, size)) && refused) {
                    ++*refused;
                }
                at += size;
            }
            // The answer depends on fail alone, even if appends were refused. A failed write must
            // therefore be remembered by the replace itself; it cannot rely on the producer to
            // pass it on.
            return !fail;
        };
    }
};

TEST(ReplaceFile, TakesTheContentInPiecesInTheirOrder) {
    const std::size_t big = kReplaceWriteSize;
    // The sizes sit around kReplaceWriteSize, where bytes are most easily lost or reordered. In
    // the fourth case the 10 small bytes must reach the file before the big + 1 bytes that follow
    // them. The last case adds up to 600 * 4099 = 2,459,400 bytes.
    const Pieces cases[] = {
        {{}},                                   // nothing at all
        {{1, 0, 7}},                            // small and empty pieces
        {{big - 3, 5, 2}},                      // the gathered bytes overflow
        {{10, big + 1, 3}},                     // a large piece after gathered bytes
        {{big, big, 1}},                        // pieces of exactly the gathering size
        {std::vector<std::size_t>(600, 4099)},  // many pieces past several writes
    };
    for (const Pieces& c : cases) {
        SCOPED_TRACE(c.sizes.size());
        TempDir dir;
        const auto path = dir.File("out.po");
        WriteBytes(path, Bytes("old"));
        const auto result = ReplaceFileContents(path, c.Producer(), {.keepBackup = true});
        EXPECT_TRUE(result.ok());
        EXPECT_TRUE(result.backupMade);
        // The expected bytes are built afresh from the sizes, independently of how the sink
        // grouped them into writes.
        EXPECT_EQ(ReadBytes(path), c.Whole());
        EXPECT_EQ(ReadBytes(dir.File("out.po.bak")), Bytes("old"));
        EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"out.po", "out.po.bak"}));
    }
}

// The backup lags one replace behind. The file goes through "one", "two", "three", "four", while
// the .bak goes "older", "one", "two" and then stays at "two".
TEST(ReplaceFile, BackupHoldsThePreviousContentAndReplacesTheOlderOne) {
    TempDir dir;
    const auto path = dir.File("lang.bin");
    const auto bak = dir.File("lang.bin.bak");
    WriteBytes(bak, Bytes("older"));

    // No file yet: nothing to back up, and the older backup stays.
    auto result = ReplaceFileContents(path, Bytes("one"), {.keepBackup = true});
    EXPECT_TRUE(result.ok());
    EXPECT_FALSE(result.backupMade);
    EXPECT_EQ(ReadBytes(bak), Bytes("older"));

    // From here a file exists, so its content "one" moves into the .bak and "older" is lost; one
    // generation is kept.
    result = ReplaceFileContents(path, Bytes("two"), {.keepBackup = true});
    EXPECT_TRUE(result.ok());
    EXPECT_TRUE(result.backupMade);
    EXPECT_EQ(ReadBytes(path), Bytes("two"));
    EXPECT_EQ(ReadBytes(bak), Bytes("one"));

    result = ReplaceFileContents(path, Bytes("three"), {.keepBackup = true});
    EXPECT_TRUE(result.backupMade);
    EXPECT_EQ(ReadBytes(bak), Bytes("two"));
    EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"lang.bin", "lang.bin.bak"}));

    // Without the option the backup is left alone.
    EXPECT_TRUE(ReplaceFileContents(path, Bytes("four")).ok());
    // The file held "three" before that last replace, and it is now in neither file. A caller that
    // wants it back has to ask for the backup on every replace.
    EXPECT_EQ(ReadBytes(bak), Bytes("two"));
}

TEST(ReplaceFile, AFailingStepLeavesTheFileAndTheOlderBackupAsTheyWere) {
    struct Case {
        ReplaceStep step;
        ReplaceStatus expected;
    };
    // Write, flush and close share one status, since after any of them the new content may not be
    // whole on disk. Creating the temporary and the final replace have a status of their own.
    const Case cases[] = {
        {ReplaceStep::CreateTemp, ReplaceStatus::TempCreateFailed},
        {ReplaceStep::Write, ReplaceStatus::WriteFailed},
        {ReplaceStep::Flush, ReplaceStatus::WriteFailed},
        {ReplaceStep::Close, ReplaceStatus::WriteFailed},
        {ReplaceStep::Replace, ReplaceStatus::ReplaceFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.step));
        TempDir dir;
        const auto path = dir.File("lang.bin");
        WriteBytes(path, Bytes("current"));
        WriteBytes(dir.File("lang.bin.bak"), Bytes("older"));
        test::ReplaceSeamGuard seam;
        seam.FailAt(c.step, 28);
        const auto result = ReplaceFileContents(path, Bytes("new"), {.keepBackup = true});
        EXPECT_EQ(result.status, c.expected);
        // The number handed to the seam must come back unchanged, so tidying up after the failure
        // may not overwrite the error of the step that failed.
        EXPECT_EQ(result.systemError, 28);
        EXPECT_FALSE(result.backupMade);
        EXPECT_EQ(ReadBytes(path), Bytes("current"));
        // This must hold for the Replace step too, at the very end: a backup being prepared by
        // then may not have cost the older one.
        EXPECT_EQ(ReadBytes(dir.File("lang.bin.bak")), Bytes("older"));
        EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"lang.bin", "lang.bin.bak"}));
    }
}

TEST(ReplaceFile, AFailingProducerLeavesTheFileAndTheOlderBackupAsTheyWere) {
    // Its pieces have reached the temporary file before it fails, or it throws half way; with
    // a write step failing as well, its own failure is the one reported.
    const Pieces pieces{{kReplaceWriteSize, kReplaceWriteSize + 9, 100}};
    // It appends everything first, so the exception arrives when bytes have already gone out. The
    // return type is spelled out because a body without a return statement would deduce void,
    // while a producer answers with a bool.
    const ContentProducer throwing = [&](ContentSink& sink) -> bool {
        static_cast<void>(pieces.Producer()(sink));
        throw std::runtime_error("no room");
    };
    // Four runs, labelled by two digits: "01" means the writes work and the producer throws, "10"
    // that a write fails and the producer returns false.
    for (const bool writeFails : {false, true}) {
        for (const bool throws : {false, true}) {
            SCOPED_TRACE(std::to_string(writeFails) + std::to_string(throws));
            TempDir dir;
            const auto path = dir.File("lang.bin");
            WriteBytes(path, Bytes("current"));
            WriteBytes(dir.File("lang.bin.bak"), Bytes("older"));
            test::ReplaceSeamGuard seam;
            if (writeFails) {
                seam.FailAt(ReplaceStep::Write, 28);
            }
            if (throws) {
                // The exception must come out of the replace with its own type instead of becoming
                // a status, and the temporary must be gone by then, as the listing below checks.
                EXPECT_THROW(static_cast<void>(ReplaceFileContents(path, throwing)),
                             std::runtime_error);
            } else {
                const auto result =
                    ReplaceFileContents(path, pieces.Producer(true), {.keepBackup = true});
                EXPECT_EQ(result.status, ReplaceStatus::ProducerFailed);
                // Zero is expected even when the seam made a write fail with 28: a system error
                // next to ProducerFailed would point at the wrong cause.
                EXPECT_EQ(result.systemError, 0);
                EXPECT_FALSE(result.backupMade);
            }
            EXPECT_EQ(ReadBytes(path), Bytes("current"));
            EXPECT_EQ(ReadBytes(dir.File("lang.bin.bak")), Bytes("older"));
            EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"lang.bin", "lang.bin.bak"}));
        }
    }
}

#ifndef _WIN32
TEST(ReplaceFile, AWriteFailingHalfWayDropsTheRestAndTellsTheProducer) {
    // A file size limit stops the writes after the first ones; the producer goes on to its end.
    const Pieces pieces{std::vector<std::size_t>(12, kReplaceWriteSize / 2)};
    for (const bool producerFails : {false, true}) {
        SCOPED_TRACE(producerFails);
        TempDir dir;
        const auto path = dir.File("out.txt");
        WriteBytes(path, Bytes("current"));
        // The function sums up its findings in one bool, and the EXPECT_TRUE after it reports
        // them. The time limit turns a hang into a failure.
        const bool asExpected = test::RunsWithin(std::chrono::seconds(20), [&] {
            // By default this signal ends the process when a write passes the limit. Ignored, it
            // lets the write return EFBIG, which is the path under test.
            std::signal(SIGXFSZ, SIG_IGN);
            // Soft and hard limit are both lowered, and an ordinary process cannot raise a hard
            // limit again, so whichever process runs this keeps it.
            const rlimit limit{kReplaceWriteSize * 2, kReplaceWriteSize * 2};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            int refused = 0;
            const auto result = ReplaceFileContents(path, pieces.Producer(producerFails, &refused));
            const auto expected =
                producerFails ? ReplaceStatus::ProducerFailed : ReplaceStatus::WriteFailed;
            // Two pieces make a write; the third write passes the limit. The piece that sets it
            // off (the seventh) and every later one are refused.
            return result.status == expected && refused == 6 &&
                   (producerFails || result.systemError == EFBIG);
        });
        EXPECT_TRUE(asExpected);
        EXPECT_EQ(ReadBytes(path), Bytes("current"));
        EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"out.txt"});
    }
}
#endif

// A missing backup does not make the replace fail. A caller that depends on the old content must
// look at backupMade, since ok() is true either way. Failing just one of the two steps is enough
// to lose the backup, and the older one must survive that.
TEST(ReplaceFile, WhenNoBackupCanBeMadeTheFileIsStillReplaced) {
    for (const auto step : {ReplaceStep::LinkBackup, ReplaceStep::MoveBackup}) {
        SCOPED_TRACE(static_cast<int>(step));
        TempDir dir;
        const auto path = dir.File("lang.bin");
        WriteBytes(path, Bytes("current"));
        WriteBytes(dir.File("lang.bin.bak"), Bytes("older"));
        test::ReplaceSeamGuard seam;
        seam.FailAt(step, 5);
        const auto result = ReplaceFileContents(path, Bytes("new"), {.keepBackup = true});
        EXPECT_TRUE(result.ok());
        EXPECT_FALSE(result.backupMade);
        EXPECT_EQ(ReadBytes(path), Bytes("new"));
        EXPECT_EQ(ReadBytes(dir.File("lang.bin.bak")), Bytes("older"));
        EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"lang.bin", "lang.bin.bak"}));
    }
    // A backup name beyond the system's path limit cannot be made either.
    TempDir dir;
    // Pads the name so that the whole path has 259 characters; with ".bak" it would have 263. A
    // folder prefix of 40 characters gets 219 letters. The subtraction is unsigned, so the prefix
    // may not be longer than 259.
    const std::string path = dir.File(std::string(259 - dir.File("").size(), 'n'));
    WriteBytes(path, Bytes("current"));
    const auto result = ReplaceFileContents(path, Bytes("new"), {.keepBackup = true});
    EXPECT_TRUE(result.ok());
    EXPECT_FALSE(result.backupMade);
    EXPECT_EQ(ReadBytes(path), Bytes("new"));
}

TEST(ReplaceFile, RefusesAFolderAndAMissingFolder) {
    TempDir dir;
    std::filesystem::create_directory(dir.File("sub"));
    // The refusal has to come before anything is moved: the folder must still be there, and still
    // empty.
    auto result = ReplaceFileContents(dir.File("sub"), Bytes("x"));
    EXPECT_EQ(result.status, ReplaceStatus::NotRegularFile);
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("sub")));
    EXPECT_TRUE(std::filesystem::is_empty(dir.File("sub")));

    result = ReplaceFileContents(dir.File("none/x.bin"), Bytes("x"));
    EXPECT_EQ(result.status, ReplaceStatus::TempCreateFailed);
    // The error number differs between systems, so the test asks only that there is one and that
    // it can be turned into text. The listing then shows that the missing folder was not created
    // on the way.
    EXPECT_NE(result.systemError, 0);
    EXPECT_FALSE(SystemErrorText(result.systemError).empty());
    EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"sub"});
}

TEST(ReplaceFile, AReadOnlyFileIsReplacedAndBecomesWritable) {
    TempDir dir;
    const auto path = dir.File("ro.bin");
    WriteBytes(path, Bytes("old"));
    test::SetReadOnly(path, true);
    EXPECT_TRUE(ReplaceFileContents(path, Bytes("new")).ok());
    EXPECT_EQ(ReadBytes(path), Bytes("new"));
    // Only the owner's write bit is compared, as that is what the platforms have in common; the
    // full mode has a test of its own further down.
    const auto perms = std::filesystem::status(path).permissions();
    EXPECT_NE(perms & std::filesystem::perms::owner_write, std::filesystem::perms::none);
}

// Tokens 1, 2 and 3 lead to occupied names, so the replace has to go on to a later one. The
// temporary must be created only if its name is free: opening the hard link for writing and
// emptying it would wipe victim.txt, which shares its data.
TEST(ReplaceFile, NamesTakenByOthersAreSkippedAndLeftAlone) {
    TempDir dir;
    const auto path = dir.File("GlobalB.lzc");
    const auto victim = dir.File("victim.txt");
    WriteBytes(path, Bytes("old"));
    WriteBytes(victim, Bytes("precious"));
    // Whatever sits at the first names: a hard link to another file, a folder, a plain file.
    std::filesystem::create_hard_link(victim, ReplaceTempPath(path, 1));
    std::filesystem::create_directory(ReplaceTempPath(path, 2));
    WriteBytes(ReplaceTempPath(path, 3), Bytes("stray"));
    test::ReplaceSeamGuard seam;
    seam.TokensFrom(1);
    EXPECT_TRUE(ReplaceFileContents(path, Bytes("new")).ok());
    EXPECT_EQ(ReadBytes(path), Bytes("new"));
    EXPECT_EQ(ReadBytes(victim), Bytes("precious"));
    EXPECT_EQ(ReadBytes(ReplaceTempPath(path, 1)), Bytes("precious"));
    EXPECT_TRUE(std::filesystem::is_directory(ReplaceTempPath(path, 2)));
    EXPECT_EQ(ReadBytes(ReplaceTempPath(path, 3)), Bytes("stray"));
    // The target, the victim and the three occupied names make five; a sixth would be the
    // temporary of this replace. The stray file also survives the clearing of stale temporaries,
    // as it was written just now.
    EXPECT_EQ(Names(dir.Path()).size(), 5u);

    // Every name taken: the replace gives up, bounded, and changes nothing.
    seam.TokensFrom(1);
    // With a constant token each retry meets the same taken name, so the call returns only if the
    // number of attempts is limited.
    ReplaceSeamForTesting().nextToken = [] { return 3u; };
    const auto result = ReplaceFileContents(path, Bytes("newer"));
    EXPECT_EQ(result.status, ReplaceStatus::TempCreateFailed);
    EXPECT_EQ(ReadBytes(path), Bytes("new"));
    EXPECT_EQ(ReadBytes(ReplaceTempPath(path, 3)), Bytes("stray"));
}

// A killed run leaves its temporary behind; the next replace of the target clears those old
// enough that no run can still be writing them, and nothing else.
TEST(ReplaceFile, StaleTemporariesOfTheTargetAreRemovedAndNothingElse) {
    TempDir dir;
    const auto path = dir.File("lang.bin");
    WriteBytes(path, Bytes("old"));
    // Eleven minutes must count as abandoned, so the age limit has to stay below that. Files
    // written during the test count as still in use.
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(11);
    struct Case {
        const char* reason;
        std::string name;
        bool old;
        bool removed;
    };
    // A name is cleared only if it is the target's name, a tilde and exactly eight lower-case hex
    // digits, and the file is old as well. The capital variant ends in E instead of d, so that it
    // stays a separate file where names ignore case.
    const Case cases[] = {
        {"a killed run's temporary", "lang.bin~0badf00d", true, true},
        {"another run's, still being written", "lang.bin~12345678", false, false},
        {"capital digits: not a name of ours", "lang.bin~0BADF00E", true, false},
        {"seven digits", "lang.bin~0badf00", true, false},
        {"nine digits", "lang.bin~0badf00d0", true, false},
        {"another target's", "lang.bi~0badf00d", true, false},
        {"the backup", "lang.bin.bak", true, false},
    };
    for (const auto& c : cases) {
        WriteBytes(dir.File(c.name), Bytes("x"));
        if (c.old) {
            std::filesystem::last_write_time(dir.File(c.name), old);
        }
    }
    // The name and the age fit, but this is a folder, so it must stay. Setting a folder's time may
    // fail on some systems, and the test goes on without it.
    std::filesystem::create_directory(dir.File("lang.bin~0000abcd"));
    std::error_code ignored;
    std::filesystem::last_write_time(dir.File("lang.bin~0000abcd"), old, ignored);
#ifndef _WIN32
    // A link of that name, old itself, to a file elsewhere: neither goes.
    WriteBytes(dir.File("elsewhere"), Bytes("keep"));
    std::filesystem::create_symlink(dir.File("elsewhere"), dir.File("lang.bin~0000beef"));
    // Dates the link itself to one second after the epoch. The no-follow flag is needed because
    // last_write_time would follow the link and age the file behind it instead.
    const timespec times[2] = {{1, 0}, {1, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, dir.File("lang.bin~0000beef").c_str(), times,
                          AT_SYMLINK_NOFOLLOW),
              0);
#endif

    ASSERT_TRUE(ReplaceFileContents(path, Bytes("new")).ok());
    EXPECT_EQ(ReadBytes(path), Bytes("new"));
    for (const auto& c : cases) {
        EXPECT_EQ(test::Exists(dir.File(c.name)), !c.removed) << c.reason;
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("lang.bin~0000abcd")));
#ifndef _WIN32
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("lang.bin~0000beef")));
    EXPECT_EQ(ReadBytes(dir.File("elsewhere")), Bytes("keep"));
#endif
}

// These names are worked out as text, so the folders need not exist. The token 42 is written as
// eight hex digits, 0000002a, which takes nine characters with the tilde.
TEST(ReplaceFile, TemporaryNamesFitWhereTheTargetFits) {
    const std::string sep(1, kPathSeparator);
    const std::string folder = "d" + sep;
    struct Case {
        const char* reason;
        std::string target;
        std::string expected;
    };
    const std::string long258 = folder + std::string(256, 'a');  // 258 characters
    // The result may be as long as the target or 259 characters, whichever is more. For the
    // 258-character target, 2 for the folder and 9 for the ending leave 248 letters. A folder of
    // 256 characters with its separator leaves 3, enough for "~00". One of 259 with a one-letter
    // name leaves 1, too little for a tilde and a digit, and gives an empty path.
    const Case cases[] = {
        {"short name", folder + "GlobalB.lzc", folder + "GlobalB.lzc~0000002a"},
        {"bare name", "x.bin", "x.bin~0000002a"},
        {"name cut to stay within 259", long258, folder + std::string(248, 'a') + "~0000002a"},
        {"a longer path is the limit", folder + std::string(300, 'b'),
         folder + std::string(291, 'b') + "~0000002a"},
        {"digits cut when the folder leaves no room", std::string(255, 'f') + sep + "n",
         std::string(255, 'f') + sep + "~00"},
        {"nothing fits", std::string(258, 'f') + sep + "n", ""},
    };
    for (const auto& c : cases) {
        const auto temp = ReplaceTempPath(c.target, 42);
        EXPECT_EQ(temp, c.expected) << c.reason;
        EXPECT_LE(temp.size(), std::max<std::size_t>(259, c.target.size())) << c.reason;
    }
    // Different tokens must give different names, or a retry would run into the same taken name
    // again.
    EXPECT_NE(ReplaceTempPath("a", 1), ReplaceTempPath("a", 2));
    EXPECT_NE(NextReplaceToken(), NextReplaceToken());
}

#ifndef _WIN32
TEST(ReplaceFile, SystemErrorTextIsTheSystemsOwn) {
    // The whole text is compared, so nothing may be added to it, such as the error number. The
    // wording is that of the C library in English.
    EXPECT_EQ(SystemErrorText(ENOENT), "No such file or directory");
    EXPECT_EQ(SystemErrorText(ENOSPC), "No space left on device");
}

TEST(ReplaceFile, KeepsTheModeOfTheTarget) {
    TempDir dir;
    const auto path = dir.File("m.bin");
    WriteBytes(path, Bytes("old"));
    ::chmod(path.c_str(), 0640);
    ASSERT_TRUE(ReplaceFileContents(path, Bytes("new"), {.keepBackup = true}).ok());
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type and keeps the permission bits together with set-id and sticky,
    // so none of those may appear either.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    ::chmod(path.c_str(), 0444);
    ASSERT_TRUE(ReplaceFileContents(path, Bytes("newer")).ok());
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);  // read-only cleared for the owner only
    ASSERT_EQ(::stat((path + ".bak").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);  // the backup is the old file itself

    // The umask belongs to the whole process, so it is put back before the modes are checked. A
    // fresh file gets 0666 without 022, that is 0644. The existing file must keep 0666, which
    // needs its mode set explicitly, as creation alone would lose the write bits to the umask.
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(ReplaceFileContents(dir.File("fresh.bin"), Bytes("x")).ok());
    // The umask shapes new files only: an existing file open to all stays so.
    ::chmod(path.c_str(), 0666);
    ASSERT_TRUE(ReplaceFileContents(path, Bytes("newest")).ok());
    ::umask(mask);
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666u);
    ASSERT_EQ(::stat(dir.File("fresh.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST(ReplaceFile, ASymlinkTargetReplacesTheFileItPointsToInItsOwnFolder) {
    TempDir dir;
    std::filesystem::create_directory(dir.File("real"));
    std::filesystem::create_directory(dir.File("links"));
    const auto real = dir.File("real/lang.bin");
    const auto link = dir.File("links/lang.bin");
    WriteBytes(real, Bytes("old"));
    // The relative path counts from the folder of the link, not from the current one, so the
    // replace must resolve it the same way.
    std::filesystem::create_symlink("../real/lang.bin", link);
    const auto result = ReplaceFileContents(link, Bytes("new"), {.keepBackup = true});
    EXPECT_TRUE(result.ok());
    EXPECT_TRUE(result.backupMade);
    // Renaming onto the link's own path would put a plain file in its place and leave the real
    // file old. The link has to be resolved first.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadBytes(real), Bytes("new"));
    EXPECT_EQ(ReadBytes(real + ".bak"), Bytes("old"));
    // Temporary and backup belong next to the real file, so the links folder gains nothing.
    EXPECT_EQ(Names(dir.File("links")), std::set<std::string>{"lang.bin"});
    EXPECT_EQ(Names(dir.File("real")), (std::set<std::string>{"lang.bin", "lang.bin.bak"}));

    // A dangling link gets its file; a loop of links is refused.
    std::filesystem::create_symlink("../real/new.bin", dir.File("links/new.bin"));
    EXPECT_TRUE(ReplaceFileContents(dir.File("links/new.bin"), Bytes("n")).ok());
    EXPECT_EQ(ReadBytes(dir.File("real/new.bin")), Bytes("n"));
    std::filesystem::create_symlink("loop2", dir.File("links/loop1"));
    std::filesystem::create_symlink("loop1", dir.File("links/loop2"));
    // loop1 leads to loop2 and back, so resolving must end with an error instead of going round
    // forever.
    EXPECT_EQ(ReplaceFileContents(dir.File("links/loop1"), Bytes("n")).systemError, ELOOP);
}

// Opening a fifo for writing normally waits until someone reads from it. The type must therefore
// be checked before any such open, and the time limit catches a version that waits.
TEST(ReplaceFile, AFifoIsRefusedWithoutWaitingForAReader) {
    TempDir dir;
    const auto fifo = dir.File("lang.bin");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    EXPECT_TRUE(test::RunsWithin(std::chrono::seconds(10), [&] {
        const auto result = ReplaceFileContents(fifo, Bytes("x"), {.keepBackup = true});
        return result.status == ReplaceStatus::NotRegularFile;
    }));
    EXPECT_EQ(std::filesystem::status(fifo).type(), std::filesystem::file_type::fifo);
}

// Here the first three names are a link to a real file, a dangling link and a fifo. A plain open
// would write through the first, create the target of the second and wait on the third; the token
// after them gives a free name.
TEST(ReplaceFile, SymlinksAndFifosAtTemporaryNamesAreNeverFollowedOrOpened) {
    TempDir dir;
    const auto path = dir.File("GlobalB.lzc");
    const auto victim = dir.File("victim.txt");
    WriteBytes(path, Bytes("old"));
    WriteBytes(victim, Bytes("precious"));
    std::filesystem::create_symlink(victim, ReplaceTempPath(path, 1));
    std::filesystem::create_symlink(dir.File("nowhere"), ReplaceTempPath(path, 2));
    ASSERT_EQ(::mkfifo(ReplaceTempPath(path, 3).c_str(), 0644), 0);
    test::ReplaceSeamGuard seam;
    EXPECT_TRUE(test::RunsWithin(std::chrono::seconds(10), [&] {
        seam.TokensFrom(1);
        return ReplaceFileContents(path, Bytes("new"), {.keepBackup = true}).ok();
    }));
    EXPECT_EQ(ReadBytes(path), Bytes("new"));
    EXPECT_EQ(ReadBytes(victim), Bytes("precious"));
    EXPECT_FALSE(test::Exists(dir.File("nowhere")));
    // symlink_status looks at the path itself. Following links would hide the case where one of
    // the planted links had been moved onto the target.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path)));
}
#endif

}  // namespace
}  // namespace lexinor
