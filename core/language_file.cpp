#include "core/language_file.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/byte_order.h"
#include "platform/replace_file.h"

using common::ByteReader;
using common::PutU32;

namespace lexinor {

std::string_view MessageKeyOf(LanguageFileCheck check) {
    switch (check) {
        case LanguageFileCheck::Accepted:
            return {};
        case LanguageFileCheck::InvalidSize:
            return "Error_InvalidSize";
        case LanguageFileCheck::NotSupported:
            return "Error_NotSupported";
        case LanguageFileCheck::WrongVersion:
            return "Error_WrongVersion";
    }
    return {};
}

LanguagePositions PositionsOf(const LanguageFileHeader& header) {
    LanguagePositions p;
    p.tablePos = uint64_t{header.tableOffset} + 8;
    p.poolPos = p.tablePos + kLanguageEntrySize * uint64_t{header.entryCount};
    return p;
}

LanguageFileHeader ReadLanguageHeader(std::span<const uint8_t> bytes) {
    ByteReader r(bytes);
    LanguageFileHeader h;
    h.chunkId = r.U32Or(0, 0);
    h.chunkSize = r.U32Or(4, 0);
    h.version = r.U32Or(8, 0);
    h.entryCount = r.U32Or(12, 0);
    h.tableOffset = r.U32Or(16, 0);
    return h;
}

LanguageFileCheck CheckLanguageHeader(std::span<const uint8_t> head) {
    if (head.size() < kLanguageHeaderSize) {
        return LanguageFileCheck::InvalidSize;
    }
    const LanguageFileHeader h = ReadLanguageHeader(head);
    if (h.chunkId != kLanguageChunkId) {
        return LanguageFileCheck::NotSupported;
    }
    if (h.version != kLanguageVersion) {
        return LanguageFileCheck::WrongVersion;
    }
    return LanguageFileCheck::Accepted;
}

LanguageFileCheck CheckLanguageFile(std::span<const uint8_t> bytes) {
    const LanguageFileCheck headerCheck = CheckLanguageHeader(bytes);
    if (headerCheck != LanguageFileCheck::Accepted) {
        return headerCheck;
    }
    const LanguageFileHeader h = ReadLanguageHeader(bytes);
    // Without entries no offset is ever read or written, wherever the table would lie.
    if (h.entryCount == 0) {
        return LanguageFileCheck::Accepted;
    }
    // A table that overlaps the header would have its offsets written over header fields.
    const LanguagePositions pos = PositionsOf(h);
    if (pos.tablePos < kLanguageHeaderSize || pos.poolPos > bytes.size()) {
        return LanguageFileCheck::InvalidSize;
    }
    return LanguageFileCheck::Accepted;
}

std::string_view TextAt(std::span<const uint8_t> bytes, uint64_t pos, std::size_t maxLength) {
    if (pos >= bytes.size()) {
        return {};
    }
    const auto start = static_cast<std::size_t>(pos);
    const std::size_t room = std::min(bytes.size() - start, maxLength);
    const auto* first = bytes.data() + start;
    const void* zero = std::memchr(first, 0, room);
    const std::size_t length =
        zero ? static_cast<std::size_t>(static_cast<const uint8_t*>(zero) - first) : room;
    return {reinterpret_cast<const char*>(first), length};
}

LanguageFileView::LanguageFileView(std::span<const uint8_t> bytes)
    : bytes_(bytes), header_(ReadLanguageHeader(bytes)), positions_(PositionsOf(header_)) {}

std::string_view LanguageFileView::Text(uint32_t i) const {
    // Positions are 32-bit: an offset past 2^32 wraps round to the start of the file.
    return TextAt(bytes_, static_cast<uint32_t>(positions_.poolPos + Entry(i).textOffset));
}

BuildResult LanguageImageWriter::Prepare(std::span<const uint8_t> fileBytes,
                                         const EntryTextSource& textOf) {
    return Prepare(fileBytes, EntryTextView([&textOf](uint32_t i, std::string& scratch) {
                       textOf(i, scratch);
                       return std::string_view(scratch);
                   }));
}

BuildResult LanguageImageWriter::Prepare(std::span<const uint8_t> fileBytes, EntryTextView textOf) {
    fileBytes_ = fileBytes;
    textOf_ = std::move(textOf);
    sizes_.clear();
    const LanguageFileHeader header = ReadLanguageHeader(fileBytes);
    const LanguagePositions pos = PositionsOf(header);
    const uint32_t count = header.entryCount;
    if (count == 0) {
        return BuildResult::NoEntries;
    }
    // The table must lie in the file; that also bounds the count before the sizes are held.
    if (pos.poolPos > fileBytes.size()) {
        return BuildResult::OffsetOutside;
    }
    sizes_.resize(count);
    std::string scratch;
    uint64_t poolSize = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const std::string_view text = textOf_(i, scratch);
        // Beyond 4 GB the pool's end is refused below in any case.
        sizes_[i] = static_cast<uint32_t>(std::min<std::size_t>(text.size(), UINT32_MAX - 1));
        poolSize += uint64_t{sizes_[i]} + 1;
    }
    // The pool's end must stay a 32-bit offset (chunkSize).
    if (pos.poolPos + poolSize > UINT32_MAX) {
        sizes_.clear();
        return BuildResult::OffsetOutside;
    }
    tablePos_ = pos.tablePos;
    poolStart_ = static_cast<std::size_t>(pos.poolPos);
    poolSize_ = static_cast<std::size_t>(poolSize);
    oldChunk_ = header.chunkSize;
    trailing_ = oldChunk_ < fileBytes.size()
                    ? fileBytes.size() - static_cast<std::size_t>(oldChunk_)
                    : 0;
    return BuildResult::Built;
}

std::vector<uint8_t> LanguageImageWriter::Head() const {
    // The file up to the pool with every textOffset rewritten; chunkSize as it was.
    std::vector<uint8_t> head(fileBytes_.begin(),
                              fileBytes_.begin() + static_cast<std::ptrdiff_t>(poolStart_));
    uint64_t offset = 0;
    for (std::size_t i = 0; i < sizes_.size(); ++i) {
        const uint64_t field = tablePos_ + kLanguageEntrySize * uint64_t{i} + 4;
        static_cast<void>(PutU32(head, field, static_cast<uint32_t>(offset)));
        offset += uint64_t{sizes_[i]} + 1;
    }
    return head;
}

void LanguageImageWriter::Write(const ImagePieceSink& sink,
                                const std::array<uint8_t, 256>* poolMap) const {
    // As large as the replace writes at once, so that a piece goes out without being gathered
    // into another buffer first.
    constexpr std::size_t kPiece = common::kReplaceWriteSize;
    std::vector<uint8_t> piece;
    piece.reserve(kPiece + 4096);
    const auto chunkEnd = static_cast<uint32_t>(poolStart_ + poolSize_);
    // Trailing data that starts before the pool (a chunkSize inside the header or the table)
    // repeats those bytes as the document keeps them: with the new textOffsets.
    std::vector<uint8_t> repeated;
    if (trailing_ > 0 && oldChunk_ < poolStart_) {
        std::vector<uint8_t> head = Head();
        repeated.assign(head.begin() + static_cast<std::ptrdiff_t>(oldChunk_), head.end());
        static_cast<void>(PutU32(head, 4, chunkEnd));
        sink(head);
    } else {
        // The bytes before the table (chunkSize among them, as the table starts at 8 or
        // later), then the table in pieces: each hash as it was, each textOffset new.
        piece.assign(fileBytes_.begin(),
                     fileBytes_.begin() + static_cast<std::ptrdiff_t>(tablePos_));
        static_cast<void>(PutU32(piece, 4, chunkEnd));
        uint64_t offset = 0;
        for (std::size_t i = 0; i < sizes_.size(); ++i) {
            const auto hash = fileBytes_.begin() +
                              static_cast<std::ptrdiff_t>(tablePos_ + kLanguageEntrySize * i);
            piece.insert(piece.end(), hash, hash + 4);
            for (int k = 0; k < 4; ++k) {
                piece.push_back(static_cast<uint8_t>(offset >> (8 * k)));
            }
            offset += uint64_t{sizes_[i]} + 1;
            if (piece.size() >= kPiece) {
                sink(piece);
                piece.clear();
            }
        }
        sink(piece);
        piece.clear();
    }

    // The pool in pieces small enough to stay in the cache on their way out.
    std::string scratch;
    const auto flush = [&] {
        if (poolMap) {
            for (uint8_t& b : piece) {
                b = (*poolMap)[b];
            }
        }
        sink(piece);
        piece.clear();
    };
    // Texts that follow each other in the file's bytes as they are, each with its zero byte,
    // go out as one run of those bytes instead of a copy: a save that changes a few texts
    // copies little. Not through a pool map, which changes every byte.
    const auto fileAt = reinterpret_cast<uintptr_t>(fileBytes_.data());
    std::size_t runStart = 0;
    std::size_t runEnd = 0;
    const auto flushRun = [&] {
        if (runEnd > runStart) {
            if (!piece.empty()) {
                flush();
            }
            sink(fileBytes_.subspan(runStart, runEnd - runStart));
        }
        runStart = runEnd = 0;
    };
    for (std::size_t i = 0; i < sizes_.size(); ++i) {
        const std::string_view text = textOf_(static_cast<uint32_t>(i), scratch);
        // Each text fills the room its size took, whatever the second answer.
        const std::size_t size = sizes_[i];
        if (poolMap == nullptr && text.size() == size) {
            // Where the text lies in the file's bytes; an empty text lies wherever a zero does.
            const uintptr_t textAt = reinterpret_cast<uintptr_t>(text.data());
            const bool continues = runEnd > runStart && (size == 0 || textAt == fileAt + runEnd);
            // Before the bytes, the difference wraps round past their end.
            const std::size_t at = continues ? runEnd : static_cast<std::size_t>(textAt - fileAt);
            if (at < fileBytes_.size() && size < fileBytes_.size() - at &&
                fileBytes_[at + size] == 0) {
                if (!continues) {
                    flushRun();
                    runStart = at;
                }
                runEnd = at + size + 1;
                continue;
            }
        }
        flushRun();
        const std::size_t copied = std::min(text.size(), size);
        piece.insert(piece.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(copied));
        piece.insert(piece.end(), size - copied + 1, 0);
        if (piece.size() >= kPiece) {
            flush();
        }
    }
    flushRun();
    if (!piece.empty()) {
        flush();
    }

    if (trailing_ > 0) {
        const std::size_t from =
            repeated.empty() ? static_cast<std::size_t>(oldChunk_) : poolStart_;
        if (!repeated.empty()) {
            sink(repeated);
        }
        sink(fileBytes_.subspan(from));
    }
}

std::size_t LanguageImageWriter::Size() const { return poolStart_ + poolSize_ + trailing_; }

void LanguageImageWriter::KeepTextOffsets(std::vector<uint8_t>& fileBytes) const {
    // Each field in place, in the order Head() writes them.
    uint64_t offset = 0;
    for (std::size_t i = 0; i < sizes_.size(); ++i) {
        const uint64_t field = tablePos_ + kLanguageEntrySize * uint64_t{i} + 4;
        static_cast<void>(PutU32(fileBytes, field, static_cast<uint32_t>(offset)));
        offset += uint64_t{sizes_[i]} + 1;
    }
}

BuildResult BuildLanguageImageOf(std::span<const uint8_t> fileBytes, const EntryTextSource& textOf,
                                 std::vector<uint8_t>& image,
                                 const std::array<uint8_t, 256>* poolMap) {
    LanguageImageWriter writer;
    const BuildResult built = writer.Prepare(fileBytes, textOf);
    if (built != BuildResult::Built) {
        return built;
    }
    image.clear();
    image.reserve(writer.Size());
    writer.Write([&image](std::span<const uint8_t> piece) {
        image.insert(image.end(), piece.begin(), piece.end());
    }, poolMap);
    return BuildResult::Built;
}

bool DropTextPool(std::vector<uint8_t>& fileBytes) {
    if (fileBytes.size() < kLanguageHeaderSize) {
        return false;
    }
    const LanguageFileHeader header = ReadLanguageHeader(fileBytes);
    const uint64_t poolPos = PositionsOf(header).poolPos;
    const uint64_t size = fileBytes.size();
    // The header must survive whole, and the trailing data must not begin inside what is kept.
    if (poolPos < kLanguageHeaderSize || poolPos > size || header.chunkSize < poolPos) {
        return false;
    }
    const uint64_t trailingFrom = std::min<uint64_t>(header.chunkSize, size);
    if (trailingFrom == poolPos) {
        return false;
    }
    const auto keep = static_cast<std::ptrdiff_t>(poolPos);
    const auto from = static_cast<std::ptrdiff_t>(trailingFrom);
    // A fresh buffer: shrinking the old one in place would keep its room.
    std::vector<uint8_t> kept;
    kept.reserve(static_cast<std::size_t>(poolPos + (size - trailingFrom)));
    kept.insert(kept.end(), fileBytes.begin(), fileBytes.begin() + keep);
    kept.insert(kept.end(), fileBytes.begin() + from, fileBytes.end());
    // chunkSize is at least poolPos here, so poolPos fits its 32 bits.
    if (!PutU32(kept, 4, static_cast<uint32_t>(poolPos))) {
        return false;
    }
    fileBytes.swap(kept);
    return true;
}

}  // namespace lexinor
