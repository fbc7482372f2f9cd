#include "core/file_functions.h"

#include <gtest/gtest.h>

#include "tests/unit/test_files.h"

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
    EXPECT_EQ(ReadFileBytes(ten, buf, 3, 7), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 3), "789");
}

TEST(FileFunctions, WriteWholeFileCreatesReplacesAndRefusesEmpty) {
    TempDir dir;
    const auto path = dir.File("out.bin");
    const auto data = Bytes("hello");
    EXPECT_EQ(WriteWholeFile(path, data.data(), 0), -1);
    EXPECT_FALSE(test::Exists(path));
    EXPECT_EQ(WriteWholeFile(path, data.data(), 5), 0);
    EXPECT_EQ(test::ReadBytes(path), data);
    EXPECT_EQ(WriteWholeFile(path, data.data(), 2), 0);  // truncates
    EXPECT_EQ(test::ReadBytes(path), Bytes("he"));
    EXPECT_EQ(WriteWholeFile(dir.File("no/such/folder/x.bin"), data.data(), 5), -2);
    EXPECT_EQ(WriteWholeFile(dir.Path().string(), data.data(), 5), -2);
}

TEST(FileFunctions, WriteWholeFileOverwritesAReadOnlyFile) {
    TempDir dir;
    const auto path = dir.File("ro.bin");
    test::WriteBytes(path, Bytes("old"));
    test::SetReadOnly(path, true);
    const auto data = Bytes("new!");
    EXPECT_EQ(WriteWholeFile(path, data.data(), 4), 0);
    EXPECT_EQ(test::ReadBytes(path), data);
}

TEST(FileFunctions, BackupNameMustFitTheSystemPathBuffer) {
    EXPECT_EQ(BackupName("C:\\a.bin"), "C:\\a.bin.bak");
    EXPECT_EQ(BackupName(std::string(255, 'x'))->size(), 259u);
    EXPECT_FALSE(BackupName(std::string(256, 'x')));
    EXPECT_FALSE(BackupName(""));
}

}  // namespace
}  // namespace lexinor
