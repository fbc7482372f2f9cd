#include "tools/cli_common/streams.h"

#include <sys/stat.h>

#include <algorithm>
#include <exception>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace common::cli {
namespace {

// What is left to read of a stream that is a regular file (standard input redirected from
// one); 0 for a pipe or a terminal, whose length is not known before it ends.
uint64_t RegularFileRest(std::FILE* stream) {
#ifdef _WIN32
    struct _stati64 info {};
    const bool known = _fstati64(_fileno(stream), &info) == 0 && (info.st_mode & _S_IFREG) != 0;
#else
    struct stat info {};
    const bool known = fstat(fileno(stream), &info) == 0 && S_ISREG(info.st_mode);
#endif
    if (!known) {
        return 0;
    }
    const long at = std::ftell(stream);
    return at >= 0 && info.st_size > at ? static_cast<uint64_t>(info.st_size - at) : 0;
}

}  // namespace

void SetBinaryMode([[maybe_unused]] std::FILE* stream) {
#ifdef _WIN32
    (void)_setmode(_fileno(stream), _O_BINARY);
#endif
}

StreamRead ReadInPieces(std::FILE* stream, std::size_t maxSize, std::size_t pieceBytes,
                        const PieceHandler& onPiece) {
    std::vector<uint8_t> buffer(std::max<std::size_t>(pieceBytes, 1));
    std::size_t total = 0;
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), stream)) > 0) {
        if (n > maxSize - total) {
            return StreamRead::TooLarge;
        }
        total += n;
        onPiece(std::span<const uint8_t>(buffer.data(), n));
    }
    return std::ferror(stream) == 0 ? StreamRead::Read : StreamRead::Failed;
}

StreamRead ReadAll(std::FILE* stream, std::vector<uint8_t>& bytes, std::size_t maxSize) {
    // Read into blocks, joined once the length is known: a vector grown by doubling would hold
    // up to three times the input at its last step. A file's length is known before, so its
    // first block holds it whole and is handed over as it is.
    constexpr std::size_t kBlockSize = std::size_t{1} << 20;
    const uint64_t rest = RegularFileRest(stream);
    std::size_t next = rest > 0 && rest <= maxSize ? static_cast<std::size_t>(rest) : kBlockSize;
    std::vector<std::vector<uint8_t>> blocks;
    std::size_t total = 0;
    try {
        const StreamRead read = ReadInPieces(
            stream, maxSize, std::size_t{64} << 10, [&](std::span<const uint8_t> piece) {
                total += piece.size();
                while (!piece.empty()) {
                    // A block is made only for bytes read: a file that filled its block ends
                    // with no more.
                    if (blocks.empty() || blocks.back().size() == blocks.back().capacity()) {
                        blocks.emplace_back().reserve(next);
                        next = kBlockSize;
                    }
                    std::vector<uint8_t>& block = blocks.back();
                    const std::size_t n = std::min(piece.size(), block.capacity() - block.size());
                    block.insert(block.end(), piece.begin(),
                                 piece.begin() + static_cast<std::ptrdiff_t>(n));
                    piece = piece.subspan(n);
                }
            });
        if (read != StreamRead::Read) {
            bytes.clear();
            return read;
        }
        if (blocks.size() == 1) {
            bytes = std::move(blocks.front());
            return StreamRead::Read;
        }
        bytes.clear();
        bytes.reserve(total);
        for (std::vector<uint8_t>& block : blocks) {
            bytes.insert(bytes.end(), block.begin(), block.end());
            block = {};
        }
    } catch (const std::exception&) {
        return StreamRead::Failed;  // no room for it: as a stream that cannot be read
    }
    return StreamRead::Read;
}

}  // namespace common::cli
