// Standard input has no size to test first: the reader itself must stop at its bound.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <span>
#include <string>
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

// What a reader gives for a stream, with what it kept of it.
using Reader =
    std::function<StreamRead(std::FILE* stream, std::size_t maxSize, std::vector<uint8_t>& kept)>;

// Each case's content read from a file and through a pipe: the reader gives the case's result,
// keeps nothing past the bound, and keeps the whole content when it reads it.
void ExpectBoundHolds(std::span<const Case> cases, const Reader& read) {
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
            std::vector<uint8_t> kept;
            EXPECT_EQ(read(stream, c.maxSize, kept), c.expected)
                << c.length << " " << c.maxSize << (pipe ? " pipe" : " file");
            EXPECT_LE(kept.size(), c.maxSize);
            if (c.expected == StreamRead::Read) {
                EXPECT_EQ(kept, content) << c.length << (pipe ? " pipe" : " file");
            }
            std::fclose(stream);  // a writer still writing then fails and ends
            if (writer.joinable()) {
                writer.join();
            }
        }
    }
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
    ExpectBoundHolds(cases, [](std::FILE* stream, std::size_t maxSize, std::vector<uint8_t>& kept) {
        return ReadAll(stream, kept, maxSize);
    });
}

// Read in pieces, the same bound holds: nothing past it is handed on.
TEST(ReadInPieces, HandsOnEveryPieceAndStopsAtItsBound) {
    const Case cases[] = {
        {0, 0, StreamRead::Read},           {999, 999, StreamRead::Read},
        {1000, 1000, StreamRead::Read},     {1001, 1000, StreamRead::TooLarge},
        {2500, 2500, StreamRead::Read},     {2501, 2500, StreamRead::TooLarge},
        {5000, 2000, StreamRead::TooLarge},
    };
    ExpectBoundHolds(cases, [](std::FILE* stream, std::size_t maxSize, std::vector<uint8_t>& kept) {
        return ReadInPieces(stream, maxSize, 1000, [&kept](std::span<const uint8_t> piece) {
            EXPECT_LE(piece.size(), 1000u);
            kept.insert(kept.end(), piece.begin(), piece.end());
        });
    });
}

// A file is read piece by piece up to the size it had; one that shrinks while it is read, so
// that a piece cannot be read, fails.
TEST(ReadFileInPieces, ReadsTheFileAndFailsWhenAPieceCannotBeRead) {
    const std::string path = testing::TempDir() + "lexinor-pieces.bin";
    std::vector<uint8_t> content(2500);
    for (std::size_t i = 0; i < content.size(); ++i) {
        content[i] = static_cast<uint8_t>(i * 13);
    }
    const auto put = [&] {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(std::fwrite(content.data(), 1, content.size(), file), content.size());
        std::fclose(file);
    };
    put();
    std::vector<uint8_t> handed;
    const PieceHandler collect = [&](std::span<const uint8_t> piece) {
        handed.insert(handed.end(), piece.begin(), piece.end());
    };
    EXPECT_TRUE(ReadFileInPieces(path, content.size(), 1000, collect));
    EXPECT_EQ(handed, content);

    handed.clear();
    EXPECT_FALSE(ReadFileInPieces(path, content.size() + 1, 1000, collect));

    // Shrunk to one piece after the first piece was read.
    handed.clear();
    EXPECT_FALSE(ReadFileInPieces(path, content.size(), 1000, [&](std::span<const uint8_t> piece) {
        collect(piece);
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(std::fwrite(content.data(), 1, 1000, file), 1000u);
        std::fclose(file);
    }));
    EXPECT_EQ(handed.size(), 1000u);
    std::remove(path.c_str());
}

}  // namespace
}  // namespace lexinor::cli
