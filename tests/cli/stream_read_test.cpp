// Standard input has no size to test first: the reader itself must stop at its bound.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

#include "tools/lexinor_cli/cli.h"

namespace lexinor::cli {
namespace {

struct Case {
    std::size_t length;
    std::size_t maxSize;
    StreamRead expected;
};

// The content as a regular file (standard input redirected from a file) or through a pipe,
// whose length is not known before it ends. Closes with the stream.
std::FILE* Source(const std::vector<uint8_t>& content, bool pipe, std::thread& writer) {
    if (!pipe) {
        std::FILE* stream = std::tmpfile();
        if (stream != nullptr && !content.empty()) {
            std::fwrite(content.data(), 1, content.size(), stream);
        }
        if (stream != nullptr) {
            std::rewind(stream);
        }
        return stream;
    }
    int ends[2];
#ifdef _WIN32
    if (_pipe(ends, 1 << 16, _O_BINARY) != 0) {
        return nullptr;
    }
#else
    if (::pipe(ends) != 0) {
        return nullptr;
    }
#endif
    writer = std::thread([&content, in = ends[1]] {
        std::size_t at = 0;
        while (at < content.size()) {
            const auto n =
                write(in, content.data() + at,
                      static_cast<unsigned>(std::min<std::size_t>(65536, content.size() - at)));
            if (n <= 0) {
                break;
            }
            at += static_cast<std::size_t>(n);
        }
        close(in);
    });
    return fdopen(ends[0], "rb");
}

TEST(ReadAll, StopsAtItsBound) {
    // Lengths around the 64 KiB read and the 1 MiB block the reader fills at a time.
    const Case cases[] = {
        {0, 0, StreamRead::Read},
        {100, 100, StreamRead::Read},
        {101, 100, StreamRead::TooLarge},
        {65536, 65536, StreamRead::Read},
        {65537, 65536, StreamRead::TooLarge},
        {200000, 70000, StreamRead::TooLarge},
        {1 << 20, 1 << 20, StreamRead::Read},
        {(1 << 20) + 1, 1 << 20, StreamRead::TooLarge},
        {(3 << 20) + 5, 4 << 20, StreamRead::Read},
    };
#ifndef _WIN32
    std::signal(SIGPIPE, SIG_IGN);  // the writer of a refused pipe then just stops
#endif
    for (const bool pipe : {false, true}) {
        for (const Case& c : cases) {
            // A pattern that no block boundary repeats, so a block out of place shows.
            std::vector<uint8_t> content(c.length);
            for (std::size_t i = 0; i < content.size(); ++i) {
                content[i] = static_cast<uint8_t>(i % 251);
            }
            std::thread writer;
            std::FILE* stream = Source(content, pipe, writer);
            ASSERT_NE(stream, nullptr);
            std::vector<uint8_t> bytes;
            EXPECT_EQ(ReadAll(stream, bytes, c.maxSize), c.expected)
                << c.length << " " << c.maxSize << (pipe ? " pipe" : " file");
            EXPECT_LE(bytes.size(), c.maxSize);
            if (c.expected == StreamRead::Read) {
                EXPECT_EQ(bytes, content) << c.length << (pipe ? " pipe" : " file");
            }
            std::fclose(stream);  // a writer still writing then fails and ends
            if (writer.joinable()) {
                writer.join();
            }
        }
    }
}

}  // namespace
}  // namespace lexinor::cli
