#pragma once
// The optional character table: up to 1024 pairs (file code, shown code), one per line of a
// text file: number TAB number TAB anything '#' comment, line feed.
// Translating tries every pair for every byte in table order; the pairs are composed once
// into a 256-entry map per direction so that translation costs one look-up per byte.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace lexinor {

inline constexpr std::size_t kMaxCharPairs = 1024;

struct CharTable {
    std::array<int32_t, kMaxCharPairs> fileCode{};
    std::array<int32_t, kMaxCharPairs> shownCode{};
    uint32_t pairCount = kMaxCharPairs;
    // Composed from the pairs by ReadCharTableFile / ParseCharTable.
    std::array<uint8_t, 256> fileToShown{};
    std::array<uint8_t, 256> shownToFile{};
};

// A read position in the table file's bytes.
struct CharTableCursor {
    std::span<const uint8_t> bytes;
    std::size_t pos = 0;
};

// Reads one line into the two numbers: each field runs up to a TAB (consumed) or the end of
// the bytes, and only its first 11 characters are parsed, as strtol with base 0 would, clamped
// to the signed 32-bit range (no digits give 0); then at most 255 characters are skipped
// through a '#', then the rest of that line through its line feed.
void ReadCharPair(CharTableCursor& cursor, int32_t& first, int32_t& second);

// Composes the counted pairs into the two maps: map[b] is what trying every pair on b in
// table order gives. A pair that would turn a byte into the zero byte, which ends a text, is
// skipped, so zero stays zero and no other byte becomes zero.
void ComposeCharMaps(CharTable& table);

// Reads pairs from bytes as the table file reader does; true when at least one pair was read.
// pairCount becomes the number of pairs; the maps are composed.
[[nodiscard]] bool ParseCharTable(std::span<const uint8_t> bytes, CharTable& table);

// The table file at path; false (pairCount unchanged) when it cannot be opened, or when its
// first pair holds a 0.
[[nodiscard]] bool ReadCharTableFile(const std::string& path, CharTable& table);

// In place, one look-up per byte; zero bytes never change.
void MapFileToShown(const CharTable& table, std::string& text);

}  // namespace lexinor
