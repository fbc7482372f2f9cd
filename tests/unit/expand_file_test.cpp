#include "installer/expand_file.h"

#include <gtest/gtest.h>

#include "installer/jdlz.h"
#include "tests/unit/installer_fixture.h"
#include "tests/unit/test_files.h"
#include "tools/jdlz/jdlz_compress.h"

namespace lexinor {
namespace {

using test::TempDir;
using Bytes = std::vector<uint8_t>;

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
    version3[4] = 3;
    Bytes forgedSize = CompressJdlz(plain);
    forgedSize[8] = forgedSize[9] = forgedSize[10] = forgedSize[11] = 0xFF;
    struct Case {
        const char* reason;
        const char* name;
        bool create;
        Bytes contents;
        ExpandFileResult expected;
        Bytes after;
    };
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
        EXPECT_FALSE(test::Exists(ExpansionTempName(path))) << c.reason;
    }
    EXPECT_EQ(ExpandArchiveFile(dir.Path().string()), ExpandFileResult::OpenFailed);
}

TEST(ExpandArchiveFile, ReplacesAnOlderTemporaryFile) {
    TempDir dir;
    const auto path = dir.File("GlobalB.lzc");
    test::WriteBytes(path, CompressJdlz(Plain()));
    test::WriteBytes(ExpansionTempName(path), {'o', 'l', 'd'});
    EXPECT_EQ(ExpandArchiveFile(path), ExpandFileResult::Done);
    EXPECT_EQ(test::ReadBytes(path), Plain());
    EXPECT_FALSE(test::Exists(ExpansionTempName(path)));
}

TEST(ExpandArchiveFile, AFileThatCannotBeWrittenStaysAsItWas) {
    TempDir dir;
    const auto path = dir.File("GlobalB.lzc");
    const Bytes archive = CompressJdlz(Plain());
    test::WriteBytes(path, archive);
    test::SetReadOnly(path, true);
    if (!test::ReadOnlyStopsWrites(path)) {
        test::SetReadOnly(path, false);
        GTEST_SKIP() << "read-only files are writable here";
    }
    EXPECT_TRUE(test::RunWithFailingWrites(
        [&] { return ExpandArchiveFile(path) == ExpandFileResult::CreateFailed; }));
    test::SetReadOnly(path, false);
    EXPECT_EQ(test::ReadBytes(path), archive);
    EXPECT_FALSE(test::Exists(ExpansionTempName(path)));
}

TEST(ExpandArchiveFile, AFailedWriteLeavesTheArchiveWhole) {
    if (!test::CanLimitFileSize()) {
        GTEST_SKIP() << "no file size limit on this system";
    }
    TempDir dir;
    const auto path = dir.File("GlobalB.lzc");
    const Bytes archive = CompressJdlz(Plain());
    test::WriteBytes(path, archive);
    EXPECT_TRUE(test::RunWithFailingWrites(
        [&] { return ExpandArchiveFile(path) == ExpandFileResult::WriteFailed; }, 4096));
    EXPECT_EQ(test::ReadBytes(path), archive);
    EXPECT_FALSE(test::Exists(ExpansionTempName(path)));
}

}  // namespace
}  // namespace lexinor
