// Standard input has no size to test first: the reader itself must stop at its bound.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "tools/lexinor_cli/cli.h"

namespace lexinor::cli {
namespace {

struct Case {
    std::size_t length;
    std::size_t maxSize;
    StreamRead expected;
};

TEST(ReadAll, StopsAtItsBound) {
    // Lengths around the 64 KiB chunk the reader takes at a time.
    const Case cases[] = {
        {0, 0, StreamRead::Read},
        {100, 100, StreamRead::Read},
        {101, 100, StreamRead::TooLarge},
        {65536, 65536, StreamRead::Read},
        {65537, 65536, StreamRead::TooLarge},
        {200000, 70000, StreamRead::TooLarge},
    };
    for (const Case& c : cases) {
        std::FILE* stream = std::tmpfile();
        ASSERT_NE(stream, nullptr);
        const std::vector<uint8_t> content(c.length, 'x');
        if (!content.empty()) {
            ASSERT_EQ(std::fwrite(content.data(), 1, content.size(), stream), content.size());
        }
        std::rewind(stream);
        std::vector<uint8_t> bytes;
        EXPECT_EQ(ReadAll(stream, bytes, c.maxSize), c.expected) << c.length << " " << c.maxSize;
        EXPECT_LE(bytes.size(), c.maxSize);
        if (c.expected == StreamRead::Read) {
            EXPECT_EQ(bytes, content);
        }
        std::fclose(stream);
    }
}

}  // namespace
}  // namespace lexinor::cli
