/*
 * Checks when two paths count as one file and when a path counts as a link, using real files made
 * in a temporary folder. The first test sends a table of path pairs through SameFile in both
 * orders. The other two give IsLink paths that are not links and paths that are, and the last one
 * also follows links with SameFile.
 */
#include "platform/file_identity.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/path.h"
#include "tests/unit/test_files.h"

using common::IsLink;
using common::SameFile;

namespace lexinor {
namespace {

using test::Bytes;
using test::TempDir;

TEST(FileIdentity, SameFileComparesFilesNotNames) {
    TempDir dir;
    const auto a = dir.File("a.bin");
    const auto b = dir.File("b.bin");
    test::WriteBytes(a, Bytes("same"));
    // Both files hold the same bytes, so a comparison by content would take a and b for one file.
    test::WriteBytes(b, Bytes("same"));
    std::filesystem::create_hard_link(a, dir.File("hard.bin"));
    const std::string sep(1, common::kPathSeparator);
    // With '/' as separator this gives folder/./a.bin: another string for the same file.
    const std::string dotted = dir.Path().string() + sep + "." + sep + "a.bin";
    struct Case {
        const char* reason;
        std::string first, second;
        bool expected;
    };
    const Case cases[] = {
        {"one name", a, a, true},
        {"another spelling", a, dotted, true},
        {"a hard link", a, dir.File("hard.bin"), true},
#ifdef _WIN32
        {"another case, which names the same file here", a, dir.File("A.BIN"), true},
#endif
        {"two files of one content", a, b, false},
        {"a file and its folder", a, dir.Path().string(), false},
        {"one missing", a, dir.File("none.bin"), false},
        {"both missing", dir.File("none.bin"), dir.File("none.bin"), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SameFile(c.first, c.second), c.expected) << c.reason;
        // The swapped call also puts the missing file or the folder first.
        EXPECT_EQ(SameFile(c.second, c.first), c.expected) << c.reason;
    }
}

TEST(FileIdentity, PlainFilesFoldersAndMissingNamesAreNoLinks) {
    TempDir dir;
    test::WriteBytes(dir.File("a.bin"), Bytes("x"));
    EXPECT_FALSE(IsLink(dir.File("a.bin")));
    EXPECT_FALSE(IsLink(dir.Path().string()));
    EXPECT_FALSE(IsLink(dir.File("none.bin")));
}

#ifndef _WIN32
TEST(FileIdentity, SymlinksAreLinksAndLeadToTheirFile) {
    TempDir dir;
    const auto real = dir.File("real.bin");
    test::WriteBytes(real, Bytes("x"));
    std::filesystem::create_symlink(real, dir.File("link.bin"));
    // gone.bin is never created, so IsLink has to judge the link itself, not its target.
    std::filesystem::create_symlink(dir.File("gone.bin"), dir.File("dangling.bin"));
    std::filesystem::create_directory_symlink(dir.Path(), dir.File("folder"));
    EXPECT_TRUE(IsLink(dir.File("link.bin")));
    EXPECT_TRUE(IsLink(dir.File("dangling.bin")));
    EXPECT_TRUE(IsLink(dir.File("folder")));
    EXPECT_TRUE(SameFile(real, dir.File("link.bin")));
    // One path given twice still gives false, because it leads to no file.
    EXPECT_FALSE(SameFile(dir.File("dangling.bin"), dir.File("dangling.bin")));
}
#endif

}  // namespace
}  // namespace lexinor
