#include "core/language_file.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/byte_order.h"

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

LanguageEntry LanguageFileView::Entry(uint32_t i) const {
    ByteReader r(bytes_);
    const uint64_t at = positions_.tablePos + kLanguageEntrySize * uint64_t{i};
    return {r.U32Or(at, 0), r.U32Or(at + 4, 0)};
}

std::string_view LanguageFileView::Text(uint32_t i) const {
    // Positions are 32-bit: an offset past 2^32 wraps round to the start of the file.
    return TextAt(bytes_, static_cast<uint32_t>(positions_.poolPos + Entry(i).textOffset));
}

BuildResult BuildLanguageImage(std::vector<uint8_t>& fileBytes, std::span<const std::string> texts,
                               std::vector<uint8_t>& image,
                               const std::array<uint8_t, 256>* poolMap) {
    const EntryTextSource textOf = [texts](uint32_t i, std::string& text) {
        if (i < texts.size()) {
            text = texts[i];
        } else {
            text.clear();
        }
    };
    return BuildLanguageImageFrom(fileBytes, textOf, image, poolMap);
}

BuildResult BuildLanguageImageOf(std::span<const uint8_t> fileBytes, const EntryTextSource& textOf,
                                 std::vector<uint8_t>& image,
                                 const std::array<uint8_t, 256>* poolMap) {
    const LanguageFileHeader header = ReadLanguageHeader(fileBytes);
    const LanguagePositions pos = PositionsOf(header);
    const uint32_t count = header.entryCount;
    std::string text;
    if (count == 0) {
        return BuildResult::NoEntries;
    }
    // The table must lie in the file; that also bounds the count before the sizes are held.
    if (pos.poolPos > fileBytes.size()) {
        return BuildResult::OffsetOutside;
    }

    std::vector<uint32_t> sizes(count);
    uint64_t poolSize = 0;
    for (uint32_t i = 0; i < count; ++i) {
        textOf(i, text);
        // Beyond 4 GB the pool's end is refused below in any case.
        sizes[i] = static_cast<uint32_t>(std::min<std::size_t>(text.size(), UINT32_MAX - 1));
        poolSize += uint64_t{sizes[i]} + 1;
    }
    // The pool's end must stay a 32-bit offset (chunkSize).
    if (pos.poolPos + poolSize > UINT32_MAX) {
        return BuildResult::OffsetOutside;
    }

    const uint64_t oldChunk = header.chunkSize;
    const std::size_t trailing =
        oldChunk < fileBytes.size() ? fileBytes.size() - static_cast<std::size_t>(oldChunk) : 0;
    const auto poolStart = static_cast<std::size_t>(pos.poolPos);
    const auto pool = static_cast<std::size_t>(poolSize);
    const std::size_t trailingAt = poolStart + pool;

    image.assign(trailingAt + trailing, 0);
    std::copy_n(fileBytes.begin(), poolStart, image.begin());
    if (trailing > 0) {
        std::copy(fileBytes.end() - static_cast<std::ptrdiff_t>(trailing), fileBytes.end(),
                  image.begin() + static_cast<std::ptrdiff_t>(trailingAt));
    }
    uint64_t offset = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t field = pos.tablePos + kLanguageEntrySize * uint64_t{i} + 4;
        if (!PutU32(image, field, static_cast<uint32_t>(offset))) {
            return BuildResult::OffsetOutside;
        }
        offset += uint64_t{sizes[i]} + 1;
    }
    // Trailing data that starts before the pool (a chunkSize inside the header or the table)
    // repeats those bytes as the document keeps them: with the new textOffsets.
    if (trailing > 0 && oldChunk < poolStart) {
        const auto from = static_cast<std::ptrdiff_t>(oldChunk);
        std::copy(image.begin() + from, image.begin() + static_cast<std::ptrdiff_t>(poolStart),
                  image.begin() + static_cast<std::ptrdiff_t>(trailingAt));
    }
    uint8_t* out = image.data() + poolStart;
    for (uint32_t i = 0; i < count; ++i) {
        textOf(i, text);
        // Each text fills the room its size took, whatever the second answer.
        std::copy_n(text.begin(), std::min<std::size_t>(text.size(), sizes[i]), out);
        out += std::size_t{sizes[i]} + 1;
    }
    if (poolMap) {
        for (std::size_t k = 0; k < pool; ++k) {
            auto& b = image[poolStart + k];
            b = (*poolMap)[b];
        }
    }
    if (!PutU32(image, 4, static_cast<uint32_t>(pos.poolPos + poolSize))) {
        return BuildResult::OffsetOutside;
    }
    return BuildResult::Built;
}

BuildResult BuildLanguageImageFrom(std::vector<uint8_t>& fileBytes, const EntryTextSource& textOf,
                                   std::vector<uint8_t>& image,
                                   const std::array<uint8_t, 256>* poolMap) {
    const BuildResult built = BuildLanguageImageOf(fileBytes, textOf, image, poolMap);
    if (built == BuildResult::Built) {
        // The document keeps the new textOffsets: the table as the image holds it.
        const LanguagePositions pos = PositionsOf(ReadLanguageHeader(fileBytes));
        const auto tableStart = static_cast<std::ptrdiff_t>(pos.tablePos);
        const auto tableEnd = static_cast<std::ptrdiff_t>(pos.poolPos);
        std::copy(image.begin() + tableStart, image.begin() + tableEnd,
                  fileBytes.begin() + tableStart);
    }
    return built;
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
