/*
 * Pins down how the file functions measure, read and write, and above all what they answer when
 * they cannot. The older style of result is a number: -1 for no size, a negative code for a
 * refused read or write; ReadFileHead gives an optional, and ReadWholeFile a status with the size
 * and system error. Two rules run through the tests: only regular files count as files, so
 * folders, FIFOs and devices are refused without waiting, and lengths beyond 32 bits must never be
 * cut to a small number.
 */
#include "platform/file_functions.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_problem.h"
#include "tests/unit/large_file.h"
#include "tests/unit/test_files.h"

using common::BackupName;
using common::FileExists;
using common::QueryFileSize;
using common::ReadFileBytes;
using common::ReadFileHead;
using common::ReadStatus;
using common::ReadWholeFile;
using common::WriteWholeFile;

namespace lexinor {
namespace {

using test::Bytes;
using test::TempDir;

TEST(FileFunctions, QueryFileSizeAndFileExists) {
    TempDir dir;
    const auto path = dir.File("ten.bin");
    test::WriteBytes(path, Bytes("0123456789"));
    EXPECT_TRUE(FileExists(path));
    EXPECT_EQ(QueryFileSize(path), 10);
    EXPECT_FALSE(FileExists(dir.File("missing.bin")));
    EXPECT_EQ(QueryFileSize(dir.File("missing.bin")), -1);
    EXPECT_FALSE(FileExists(dir.Path().string()));  // a folder is no file
}

// Several things can be wrong with one request, and the code returned is that of the first check
// to fail: file, end of the range, offset, count. Callers that tell the codes apart depend on this
// order.
TEST(FileFunctions, ReadFileBytesCodesInTheirOrder) {
    TempDir dir;
    const auto ten = dir.File("ten.bin");
    const auto empty = dir.File("empty.bin");
    test::WriteBytes(ten, Bytes("0123456789"));
    test::WriteBytes(empty, {});
    uint8_t buf[16] = {};
    struct Case {
        const char* reason;
        std::string path;
        int32_t count, offset, expected;
    };
    // With ten bytes, count 1 at offset 10 ends at 11 and gives -2. Count 20 at offset -5 ends at
    // 15, so it is -2 although the offset is negative too; count 2 at offset -1 ends at 1, which
    // leaves -3.
    const Case cases[] = {
        {"missing file", dir.File("none"), 1, 0, -1},
        {"past the end", ten, 1, 10, -2},
        {"past the end before negative offset", ten, 20, -5, -2},
        {"negative offset", ten, 2, -1, -3},
        {"count 0 on an empty file", empty, 0, 0, -4},
        {"negative count", ten, -1, 0, -4},
        {"whole file", ten, 10, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadFileBytes(c.path, buf, c.count, c.offset), c.expected) << c.reason;
    }
    // A range that ends exactly at the end of the file, 7 + 3 = 10, is still allowed.
    EXPECT_EQ(ReadFileBytes(ten, buf, 3, 7), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 3), "789");
}

TEST(FileFunctions, ReadFileHeadGivesTheLengthAndNoMoreThanTheHead) {
    TempDir dir;
    const auto ten = dir.File("ten.bin");
    test::WriteBytes(ten, Bytes("0123456789"));
    test::WriteBytes(dir.File("empty.bin"), {});
    struct Case {
        const char* reason;
        std::string path;
        std::size_t headRoom;
        std::optional<std::pair<uint64_t, std::string>> expected;  // length, head read
    };
    const Case cases[] = {
        {"head shorter than the file", ten, 4, {{10, "0123"}}},
        {"head longer than the file", ten, 16, {{10, "0123456789"}}},
        {"no head asked", ten, 0, {{10, ""}}},
        {"empty file", dir.File("empty.bin"), 4, {{0, ""}}},
        {"missing file", dir.File("missing.bin"), 4, std::nullopt},
        {"folder", dir.Path().string(), 4, std::nullopt},
    };
    for (const auto& c : cases) {
        // The buffer is one byte longer than the room handed over. That last '#' is a guard: if it
        // changes, the function wrote past the span it was given.
        std::vector<uint8_t> head(c.headRoom + 1, '#');
        const auto got = ReadFileHead(c.path, std::span(head).first(c.headRoom));
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.reason;
        if (got) {
            EXPECT_EQ(got->fileSize, c.expected->first) << c.reason;
            // Asserted, not just expected, because the next check uses headSize to step through
            // the buffer and a wrong value would run off its end.
            ASSERT_EQ(got->headSize, c.expected->second.size()) << c.reason;
            EXPECT_EQ(std::string(head.begin(), head.begin() + static_cast<long>(got->headSize)),
                      c.expected->second)
                << c.reason;
            EXPECT_EQ(head[c.headRoom], '#') << c.reason;
        }
    }
}

TEST(FileFunctions, FilesOf2GiBOrMoreAreMeasuredButNeverSized) {
    TempDir dir;
    // The sizes sit on both sides of INT32_MAX: the first equals it, the second is one more. The
    // third is 4 GiB + 5, whose low 32 bits are 5, so a cut length would look like a five-byte
    // file.
    for (const uint64_t size : {test::kTwoGiB - 1, test::kTwoGiB, 2 * test::kTwoGiB + 5}) {
        SCOPED_TRACE(size);
        const auto path = dir.File("big.bin");
        test::WriteSparseFile(path, Bytes("JDLZ"), size);
        std::array<uint8_t, 4> head{};
        const auto got = ReadFileHead(path, head);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->fileSize, size);
        EXPECT_EQ(got->headSize, 4u);
        // The 32-bit result has no room for larger sizes, so they give -1, the same answer as a
        // missing file. Only ReadFileHead reports them in full.
        EXPECT_EQ(QueryFileSize(path), size <= INT32_MAX ? static_cast<int32_t>(size) : -1);
        uint8_t byte = 0;
        // Reading even the first byte is refused once the size does not fit, since the range check
        // needs a size.
        EXPECT_EQ(ReadFileBytes(path, &byte, 1, 0) == 0, size <= INT32_MAX);
    }
}

// A FIFO would block an open for reading until a writer comes, and a device never ends.
TEST(FileFunctions, FifosAndDevicesAreNoFilesAndBlockNothing) {
    TempDir dir;
#ifdef _WIN32
    const std::string special = "NUL";
#else
    const auto special = dir.File("fifo");
    // The FIFO must really exist: a missing path would give the same answers below, and the test
    // would pass without testing anything.
    ASSERT_EQ(::mkfifo(special.c_str(), 0600), 0);
#endif
    std::array<uint8_t, 4> head{};
    uint8_t byte = 0;
    EXPECT_FALSE(FileExists(special));
    EXPECT_EQ(QueryFileSize(special), -1);
    EXPECT_EQ(ReadFileBytes(special, &byte, 1, 0), -1);
    EXPECT_FALSE(ReadFileHead(special, head).has_value());
}

TEST(FileFunctions, ReadWholeFileReadsWithinTheLimitAndSaysWhyNot) {
    TempDir dir;
    const auto ten = dir.File("ten.bin");
    test::WriteBytes(ten, Bytes("0123456789"));
    test::WriteBytes(dir.File("empty.bin"), {});
#ifdef _WIN32
    const std::string special = "NUL";
#else
    const auto special = dir.File("fifo");
    ASSERT_EQ(::mkfifo(special.c_str(), 0600), 0);
#endif
    struct Case {
        const char* reason;
        std::string path;
        uint64_t limit;
        ReadStatus expected;
        std::string bytes;
    };
    // The limit is inclusive: ten bytes pass with a limit of 10 and fail with 9, and an empty file
    // passes even with 0. A missing folder on the way counts as Missing, just like a missing file.
    const Case cases[] = {
        {"whole file", ten, 100, ReadStatus::Read, "0123456789"},
        {"as long as the limit", ten, 10, ReadStatus::Read, "0123456789"},
        {"one byte over the limit", ten, 9, ReadStatus::TooLarge, ""},
        {"empty file", dir.File("empty.bin"), 0, ReadStatus::Read, ""},
        {"missing file", dir.File("none.bin"), 100, ReadStatus::Missing, ""},
        {"missing folder", dir.File("none/ten.bin"), 100, ReadStatus::Missing, ""},
        {"a folder", dir.Path().string(), 100, ReadStatus::NotRegular, ""},
        {"a FIFO or device, never waited for", special, 100, ReadStatus::NotRegular, ""},
    };
    for (const auto& c : cases) {
        // The buffers start with old content to show that a failed read empties them, so a caller
        // that overlooks the status does not go on with stale bytes. Vector and string targets
        // must behave alike.
        std::vector<uint8_t> bytes = Bytes("left over");
        const auto result = ReadWholeFile(c.path, c.limit, bytes);
        EXPECT_EQ(result.status, c.expected) << c.reason;
        EXPECT_EQ(bytes, Bytes(c.bytes)) << c.reason;
        std::string text = "left over";
        EXPECT_EQ(ReadWholeFile(c.path, c.limit, text).status, c.expected) << c.reason;
        EXPECT_EQ(text, c.bytes) << c.reason;
    }
    std::string text;
    const auto over = ReadWholeFile(ten, 9, text);
    // A file over the limit still reports its real size, which a caller can put into a message.
    EXPECT_EQ(over.fileSize, 10u);
    EXPECT_EQ(ReadWholeFile(dir.File("none.bin"), 1, text).systemError,
              common::QueryReadProblem(dir.File("none.bin")));
}

TEST(FileFunctions, ReadWholeFileRefusesAHugeFileBeforeAllocatingIt) {
    TempDir dir;
    const auto path = dir.File("big.bin");
    test::WriteSparseFile(path, Bytes("JDLZ"), 2 * test::kTwoGiB + 5);
    std::vector<uint8_t> bytes;
    // The size is compared before memory is requested, so a file of more than 4 GiB gives TooLarge
    // instead of an attempt to hold it.
    const auto result = ReadWholeFile(path, common::kMaxWholeFileSize, bytes);
    EXPECT_EQ(result.status, ReadStatus::TooLarge);
    EXPECT_EQ(result.fileSize, 2 * test::kTwoGiB + 5);
#ifdef _WIN32
    // Within the limit, but more than the 32-bit process can hold.
    test::WriteSparseFile(path, Bytes("JDLZ"), test::kTwoGiB - 1);
    // The highest possible limit rules out TooLarge, leaving the allocation as the thing that
    // fails. It must come back as a status, not as an exception.
    EXPECT_EQ(ReadWholeFile(path, UINT64_MAX, bytes).status, ReadStatus::NoMemory);
    EXPECT_TRUE(bytes.empty());
#endif
}

#ifndef _WIN32
// Files of the kernel's own give a size their content does not have.
TEST(FileFunctions, ReadWholeFileSaysAFileShorterThanItsSizeChanged) {
    const std::string path = "/sys/devices/system/cpu/online";
    struct stat st {};
    // The file holds a short list of CPU ranges such as 0-7, while its stated size can be far
    // larger. Where the stated size is 64 or less the mismatch is not certain, so the test is
    // skipped.
    if (::stat(path.c_str(), &st) != 0 || st.st_size <= 64) {
        GTEST_SKIP() << "no file of the kernel with a size beyond its content";
    }
    std::string text;
    EXPECT_EQ(ReadWholeFile(path, UINT32_MAX, text).status, ReadStatus::Changed);
    // The bytes that could be read are dropped: a partial file must not pass for a whole one.
    EXPECT_TRUE(text.empty());
}
#endif

TEST(FileFunctions, WriteWholeFileCreatesReplacesAndRefusesEmpty) {
    TempDir dir;
    const auto path = dir.File("out.bin");
    const auto data = Bytes("hello");
    // Length 0 is refused before the file is created, so an empty save can neither leave an empty
    // file nor wipe an existing one.
    EXPECT_EQ(WriteWholeFile(path, data.data(), 0), -1);
    EXPECT_FALSE(test::Exists(path));
    EXPECT_EQ(WriteWholeFile(path, data.data(), 5), 0);
    EXPECT_EQ(test::ReadBytes(path), data);
    // Writing 2 bytes over "hello" must leave "he"; without truncation the old tail would remain
    // and the file would still read "hello".
    EXPECT_EQ(WriteWholeFile(path, data.data(), 2), 0);  // truncates
    EXPECT_EQ(test::ReadBytes(path), Bytes("he"));
    // A path that cannot be opened for writing gives -2, apart from the -1 for refused data; the
    // folder itself as target falls under it too.
    EXPECT_EQ(WriteWholeFile(dir.File("no/such/folder/x.bin"), data.data(), 5), -2);
    EXPECT_EQ(WriteWholeFile(dir.Path().string(), data.data(), 5), -2);
}

TEST(FileFunctions, WriteWholeFileOverwritesAReadOnlyFile) {
    TempDir dir;
    const auto path = dir.File("ro.bin");
    test::WriteBytes(path, Bytes("old"));
    // The read-only mark does not protect a file from this function, unlike from
    // ExpandArchiveFile, so a caller that wants to respect it has to check beforehand.
    test::SetReadOnly(path, true);
    const auto data = Bytes("new!");
    EXPECT_EQ(WriteWholeFile(path, data.data(), 4), 0);
    EXPECT_EQ(test::ReadBytes(path), data);
}

TEST(FileFunctions, BackupNameMustFitTheSystemPathBuffer) {
    EXPECT_EQ(BackupName("C:\\a.bin"), "C:\\a.bin.bak");
    // The suffix adds four characters: 255 + 4 = 259, which with the closing zero just fills the
    // 260 characters of a Windows path buffer. From 256 on there is no backup name, and an empty
    // path has none either.
    EXPECT_EQ(BackupName(std::string(255, 'x'))->size(), 259u);
    EXPECT_FALSE(BackupName(std::string(256, 'x')));
    EXPECT_FALSE(BackupName(""));
}

}  // namespace
}  // namespace lexinor
