#pragma once
// Language file (.bin) layout. All numbers are unsigned 32-bit little-endian.
//
//   offset 0   chunkId      0x39000 (bytes 00 90 03 00)
//          4   chunkSize    offset of the first byte after the chunk (ignored on read, set on
//          write) 8   version      must be 16
//         12   entryCount   N
//         16   tableOffset  entry table position minus 8
//   20 .. tablePos          uninterpreted bytes, kept as they are
//   tablePos = tableOffset + 8: N entries of { hash, textOffset } (8 bytes each)
//   poolPos  = tablePos + 8N:   zero-terminated texts; text i starts at poolPos + textOffset(i)
//   chunkSize .. end:           trailing data, kept as it is after the new pool
//
// Reading never leaves the file's bytes, whatever the header says:
//   - a file shorter than its header, or whose entry table runs past its end or overlaps the
//     header (tableOffset below 12), is refused with Error_InvalidSize (after the chunkId and
//     version tests); with entryCount 0 there is no table, and any tableOffset is accepted;
//   - a text that starts outside the file reads as the empty text;
//   - a text without a zero byte before the end of the file runs to the end of the file;
//   - a chunkSize beyond the file's length gives no trailing data.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/byte_order.h"

namespace lexinor {

inline constexpr uint32_t kLanguageChunkId = 0x39000;
inline constexpr uint32_t kLanguageVersion = 16;
inline constexpr std::size_t kLanguageHeaderSize = 20;
inline constexpr std::size_t kLanguageEntrySize = 8;
// Shown after the Error_WrongVersion text.
inline constexpr std::string_view kWrongVersionSuffix = " Tarvo:U, U2, MW!";

struct LanguageFileHeader {
    uint32_t chunkId = 0;
    uint32_t chunkSize = 0;
    uint32_t version = 0;
    uint32_t entryCount = 0;
    uint32_t tableOffset = 0;
};

struct LanguageEntry {
    uint32_t hash = 0;
    uint32_t textOffset = 0;
};

enum class LanguageFileCheck {
    Accepted,
    InvalidSize,   // Error_InvalidSize
    NotSupported,  // Error_NotSupported
    WrongVersion,  // Error_WrongVersion + kWrongVersionSuffix
};

// The UI text key of a refusal; empty for Accepted.
[[nodiscard]] std::string_view MessageKeyOf(LanguageFileCheck check);

// Positions derived from a header, 64-bit so that they never wrap.
struct LanguagePositions {
    uint64_t tablePos = 0;
    uint64_t poolPos = 0;
};

[[nodiscard]] LanguagePositions PositionsOf(const LanguageFileHeader& header);

// Parses the first 20 bytes; missing bytes read as 0.
[[nodiscard]] LanguageFileHeader ReadLanguageHeader(std::span<const uint8_t> bytes);

// The tests of the first 20 bytes, in their order: header present, chunkId, version. They need
// nothing else of the file, so a file is refused before it is read whole.
[[nodiscard]] LanguageFileCheck CheckLanguageHeader(std::span<const uint8_t> head);

// The header tests, then the entry table inside the file (a file without entries has no table
// to test).
[[nodiscard]] LanguageFileCheck CheckLanguageFile(std::span<const uint8_t> bytes);

// A read-only view of an accepted file.
class LanguageFileView {
public:
    // The bytes must have passed CheckLanguageFile; they are not copied.
    explicit LanguageFileView(std::span<const uint8_t> bytes);

    [[nodiscard]] const LanguageFileHeader& Header() const { return header_; }
    [[nodiscard]] uint64_t TablePos() const { return positions_.tablePos; }
    [[nodiscard]] uint64_t PoolPos() const { return positions_.poolPos; }
    [[nodiscard]] uint32_t EntryCount() const { return header_.entryCount; }

    // Entry i; an entry outside the file reads as zeros. Inline: every pass over the
    // entries asks for each.
    [[nodiscard]] LanguageEntry Entry(uint32_t i) const {
        common::ByteReader r(bytes_);
        const uint64_t at = positions_.tablePos + kLanguageEntrySize * uint64_t{i};
        return {r.U32Or(at, 0), r.U32Or(at + 4, 0)};
    }
    // The text of entry i, without its zero byte.
    [[nodiscard]] std::string_view Text(uint32_t i) const;

private:
    std::span<const uint8_t> bytes_;
    LanguageFileHeader header_;
    LanguagePositions positions_;
};

// The zero-terminated text at pos: empty when pos lies outside the bytes, up to the end of
// the bytes when no zero follows, and at most maxLength bytes.
[[nodiscard]] std::string_view TextAt(std::span<const uint8_t> bytes, uint64_t pos,
                                      std::size_t maxLength = SIZE_MAX);

enum class BuildResult {
    Built,
    NoEntries,      // Error_ProcFailedSize: the pool would be empty
    OffsetOutside,  // Error_ProcFailedOffset: an entry's textOffset field lies outside the file
};

// The text of entry i given by textOf(i, text) into text, which is reused: so the texts need
// not be held all at once beside the image. textOf is asked twice for each entry.
using EntryTextSource = std::function<void(uint32_t entry, std::string& text)>;
// Builds the image a save writes: the file as read up to poolPos with every textOffset
// rewritten, the new pool (each entry's text then a zero byte, in entry order), the trailing
// data from the old chunkSize on, and chunkSize set to poolPos + pool. poolMap, when given,
// translates every pool byte (zero bytes must map to zero). The bytes stay as they are: the new
// textOffsets go into the image only, so a file read for it need not be copied first.
[[nodiscard]] BuildResult BuildLanguageImageOf(std::span<const uint8_t> fileBytes,
                                               const EntryTextSource& textOf,
                                               std::vector<uint8_t>& image,
                                               const std::array<uint8_t, 256>* poolMap = nullptr);

// The image of a save, handed on piece by piece instead of held whole: Prepare asks every
// text's size once and makes the tests BuildLanguageImageOf makes; Write then gives, in order,
// exactly the bytes BuildLanguageImageOf builds. The bytes and textOf must stay valid and give
// the same between the two.
using ImagePieceSink = std::function<void(std::span<const uint8_t> piece)>;
// Entry i's text as a view, into bytes that stay or into scratch: no copy of a text that
// already lies whole somewhere.
using EntryTextView = std::function<std::string_view(uint32_t entry, std::string& scratch)>;
class LanguageImageWriter {
public:
    [[nodiscard]] BuildResult Prepare(std::span<const uint8_t> fileBytes,
                                      const EntryTextSource& textOf);
    [[nodiscard]] BuildResult Prepare(std::span<const uint8_t> fileBytes, EntryTextView textOf);
    // After a Prepare that gave Built.
    void Write(const ImagePieceSink& sink, const std::array<uint8_t, 256>* poolMap) const;
    [[nodiscard]] std::size_t Size() const;
    // What of Size is not the texts: the bytes before the pool, the texts' zero bytes and the
    // trailing data.
    [[nodiscard]] std::size_t FixedSize() const { return poolStart_ + sizes_.size() + trailing_; }
    // Puts the new textOffsets into bytes laid out as the prepared ones, as a document keeps
    // them after a save.
    void KeepTextOffsets(std::vector<uint8_t>& fileBytes) const;

private:
    [[nodiscard]] std::vector<uint8_t> Head() const;

    std::span<const uint8_t> fileBytes_;
    EntryTextView textOf_;
    std::vector<uint32_t> sizes_;
    uint64_t tablePos_ = 0;
    std::size_t poolStart_ = 0;
    std::size_t poolSize_ = 0;
    uint64_t oldChunk_ = 0;
    std::size_t trailing_ = 0;
};

// Cuts the bytes of an accepted file down to what building an image takes from them: the
// bytes before poolPos, then the trailing data, with chunkSize pointing at it. An image built
// from the result equals, byte for byte, one built from the whole file for any texts. The
// bytes stay whole when the save would take more of them (a chunkSize before poolPos makes the
// table and header trailing data) or when there is no pool to drop. True when they were cut;
// the old buffer is then freed.
bool DropTextPool(std::vector<uint8_t>& fileBytes);

}  // namespace lexinor
