/*
 * Reads a text table of byte pairs and turns it into two 256-entry maps, one per direction.
 * ReadCharTableFile loads the bytes, and ParseCharTable walks them with one cursor, taking a pair
 * per ReadCharPair call until a pair holds a 0 or the table is full. ComposeCharMaps then folds
 * the pairs into the maps, and MapFileToShown needs only its finished map. ComposeCharMaps also
 * runs when reading fails: with the pairs cleared it gives maps that leave each byte unchanged.
 */
#include "core/char_table.h"

#include <algorithm>
#include <exception>
#include <fstream>
#include <vector>

namespace lexinor {
namespace {

// The room of a number field.
constexpr std::size_t kFieldRoom = 11;
// How far the reader looks for the '#' before the comment.
constexpr std::size_t kCommentSearch = 255;
// A table file is a few kilobytes; a larger file is read no further than this.
constexpr std::size_t kMaxTableFileSize = 16u << 20;

bool IsSpace(uint8_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int DigitValue(uint8_t c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'Z') {
        return c - 'A' + 10;
    }
    // Above every base used here, so any other character ends the number.
    return 99;
}

// strtol with base 0 over the field, saturating at the ends of the 32-bit range.
int32_t ParseNumber(std::span<const uint8_t> field) {
    std::size_t i = 0;
    while (i < field.size() && IsSpace(field[i])) {
        ++i;
    }
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) {
        negative = field[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < field.size() && field[i] == '0') {
        // The 0 stays in the field as the first octal digit: "017" gives 15, and "08" gives 0
        // because 8 ends the number.
        base = 8;
        // "0x" counts as a prefix only when a hex digit follows; otherwise the 0 is the number.
        if (i + 2 < field.size() && (field[i + 1] == 'x' || field[i + 1] == 'X') &&
            DigitValue(field[i + 2]) < 16) {
            base = 16;
            i += 2;
        }
    }
    // 2^31 is the magnitude of INT32_MIN and one past INT32_MAX; larger ones saturate there.
    constexpr int64_t kLimit = int64_t{1} << 31;
    int64_t magnitude = 0;
    for (; i < field.size(); ++i) {
        const int digit = DigitValue(field[i]);
        if (digit >= base) {
            break;
        }
        magnitude = magnitude * base + digit;
        // Clamped at each digit, so that the next product stays far inside 64 bits.
        if (magnitude > kLimit) {
            magnitude = kLimit;
        }
    }
    if (negative) {
        return static_cast<int32_t>(-magnitude);
    }
    // "4294967295" is held at 2^31 and gives 2147483647.
    return static_cast<int32_t>(magnitude >= kLimit ? kLimit - 1 : magnitude);
}

int32_t ReadField(CharTableCursor& cursor) {
    const auto bytes = cursor.bytes;
    const std::size_t start = cursor.pos;
    std::size_t stop = start;
    while (stop < bytes.size() && bytes[stop] != '\t') {
        ++stop;
    }
    cursor.pos = stop < bytes.size() ? stop + 1 : stop;
    const std::size_t length = stop - start < kFieldRoom ? stop - start : kFieldRoom;
    return ParseNumber(bytes.subspan(start, length));
}

}  // namespace

void ReadCharPair(CharTableCursor& cursor, int32_t& first, int32_t& second) {
    first = ReadField(cursor);
    second = ReadField(cursor);
    const auto bytes = cursor.bytes;
    // A line feed does not stop this search, so each line needs its own '#'; without one, bytes of
    // the following lines are used up.
    for (std::size_t skipped = 0; skipped < kCommentSearch && cursor.pos < bytes.size();
         ++skipped) {
        if (bytes[cursor.pos++] == '#') {
            break;
        }
    }
    while (cursor.pos < bytes.size()) {
        if (bytes[cursor.pos++] == '\n') {
            break;
        }
    }
}

void ComposeCharMaps(CharTable& table) {
    const std::size_t count = table.pairCount < kMaxCharPairs ? table.pairCount : kMaxCharPairs;
    auto compose = [count](const std::array<int32_t, kMaxCharPairs>& compared,
                           const std::array<int32_t, kMaxCharPairs>& replaced,
                           std::array<uint8_t, 256>& map) {
        // The running value is compared, so pairs chain: with (0x41, 0x42) and (0x42, 0x43), file
        // byte 0x41 becomes 0x42 and then 0x43. The other direction tries the same order, and 0x43
        // gives 0x42, so the maps need not be inverses.
        for (int b = 0; b < 256; ++b) {
            int32_t value = b;
            for (std::size_t j = 0; j < count; ++j) {
                // Only the low byte is put in, while compared[j] is matched whole: a code of 0x141
                // writes 0x41 but matches no byte.
                const auto replacement = static_cast<uint8_t>(replaced[j] & 0xFF);
                if (value == compared[j] && value != 0 && replacement != 0) {
                    value = replacement;
                }
            }
            map[static_cast<std::size_t>(b)] = static_cast<uint8_t>(value);
        }
    };
    compose(table.fileCode, table.shownCode, table.fileToShown);
    compose(table.shownCode, table.fileCode, table.shownToFile);
}

bool ParseCharTable(std::span<const uint8_t> bytes, CharTable& table) {
    table.fileCode.fill(0);
    table.shownCode.fill(0);
    CharTableCursor cursor{bytes, 0};
    std::size_t i = 0;
    while (i < kMaxCharPairs) {
        ReadCharPair(cursor, table.fileCode[i], table.shownCode[i]);
        // The end of the bytes also reads as 0, so this ends the loop for a table of fewer than
        // 1024 pairs. The pair with the 0 stays in the arrays uncounted.
        if (table.fileCode[i] == 0 || table.shownCode[i] == 0) {
            break;
        }
        ++i;
    }
    table.pairCount = static_cast<uint32_t>(i);
    ComposeCharMaps(table);
    return i > 0;
}

bool ReadCharTableFile(const std::string& path, CharTable& table) {
    table.fileCode.fill(0);
    table.shownCode.fill(0);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ComposeCharMaps(table);
        return false;
    }
    try {
        std::vector<uint8_t> bytes;
        std::vector<char> chunk(64 * 1024);
        // A short read sets the stream's end flag, which ends the loop after its bytes are
        // appended.
        while (bytes.size() < kMaxTableFileSize && in) {
            const std::size_t want = std::min(chunk.size(), kMaxTableFileSize - bytes.size());
            in.read(chunk.data(), static_cast<std::streamsize>(want));
            const auto got = static_cast<std::size_t>(in.gcount());
            bytes.insert(bytes.end(), chunk.begin(),
                         chunk.begin() + static_cast<std::ptrdiff_t>(got));
        }
        return ParseCharTable(bytes, table);
    } catch (const std::exception&) {
        // No room to read the table: as a table that cannot be read.
        table.fileCode.fill(0);
        table.shownCode.fill(0);
        ComposeCharMaps(table);
        return false;
    }
}

void MapFileToShown(const CharTable& table, std::string& text) {
    for (char& c : text) {
        // Cast first: a plain char may be negative and would index outside the map.
        c = static_cast<char>(table.fileToShown[static_cast<uint8_t>(c)]);
    }
}

}  // namespace lexinor
