// Character table file: the parser on any bytes, checked against a second reader that parses
// its fields with strtol, and the composed maps checked against trying every pair in order.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "core/char_table.h"

namespace {

// Aborts when the table filled by ParseCharTable differs from a plain model of it. ReferencePair
// reads the fields through ReferenceField and Clamp and moves one shared position forward, so the
// pairs must be taken in order from the start of the input. TranslateLiterally then rebuilds both
// byte maps from the table's own pairs.
int32_t Clamp(long long value) {
    return static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

// The field up to its TAB, of which only the first 11 characters are parsed.
int32_t ReferenceField(std::span<const uint8_t> bytes, std::size_t& pos) {
    std::string field;
    while (pos < bytes.size() && bytes[pos] != '\t') {
        if (field.size() < 11) {
            field += static_cast<char>(bytes[pos]);
        }
        ++pos;
    }
    if (pos < bytes.size()) {
        ++pos;
    }
    // Base 0 accepts decimal, 0x and leading-zero octal, and an empty field gives 0. Eleven digits
    // can exceed 32 bits: 99999999999 is clamped to 2147483647.
    return Clamp(std::strtoll(field.c_str(), nullptr, 0));
}

void ReferencePair(std::span<const uint8_t> bytes, std::size_t& pos, int32_t& a, int32_t& b) {
    a = ReferenceField(bytes, pos);
    b = ReferenceField(bytes, pos);
    // The search for '#' covers at most 255 bytes and does not stop at a line end, so a line
    // without '#' runs into the next ones.
    for (int skipped = 0; skipped < 255 && pos < bytes.size(); ++skipped) {
        if (bytes[pos++] == '#') {
            break;
        }
    }
    while (pos < bytes.size() && bytes[pos++] != '\n') {
    }
}

// Pairs apply in order to the value already replaced: with 65 to 66 and then 66 to 67, byte 65
// ends as 67. A replacement whose low byte is 0 is skipped.
uint8_t TranslateLiterally(uint8_t byte,
                           const std::array<int32_t, lexinor::kMaxCharPairs>& compared,
                           const std::array<int32_t, lexinor::kMaxCharPairs>& replaced,
                           uint32_t count) {
    int32_t value = byte;
    for (uint32_t j = 0; j < count; ++j) {
        if (value == compared[j] && (replaced[j] & 0xFF) != 0) {
            value = replaced[j] & 0xFF;
        }
    }
    return static_cast<uint8_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    lexinor::CharTable table;
    const bool loaded = lexinor::ParseCharTable(bytes, table);
    if (table.pairCount > lexinor::kMaxCharPairs || loaded != (table.pairCount > 0)) {
        std::abort();
    }
    std::size_t pos = 0;
    // Goes one pair past the count when there is room, because the pair that ended the table must
    // be stored too; only counted pairs must have both codes nonzero.
    for (uint32_t i = 0; i <= table.pairCount && i < lexinor::kMaxCharPairs; ++i) {
        int32_t a = 0;
        int32_t b = 0;
        ReferencePair(bytes, pos, a, b);
        if (a != table.fileCode[i] || b != table.shownCode[i]) {
            std::abort();
        }
        if (i < table.pairCount && (a == 0 || b == 0)) {
            std::abort();
        }
    }
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<uint8_t>(b);
        if (table.fileToShown[byte] !=
                TranslateLiterally(byte, table.fileCode, table.shownCode, table.pairCount) ||
            table.shownToFile[byte] !=
                TranslateLiterally(byte, table.shownCode, table.fileCode, table.pairCount)) {
            std::abort();
        }
        if (b != 0 && (table.fileToShown[byte] == 0 || table.shownToFile[byte] == 0)) {
            std::abort();
        }
    }
    return 0;
}
