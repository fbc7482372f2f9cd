/*
 * Orders two cells for a column sort, either as text or as numbers. Both ways first cut the cell
 * down with CompareView, so bytes after the cut never influence the order. CompareRowTexts picks
 * the comparison from the sort kind and gets a descending order by negating the text result or by
 * swapping the operands of the numeric difference.
 */
#include "editor/compare_rows.h"

#include <algorithm>

namespace lexinor {
namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The character at pos and how many bytes it takes.
uint32_t CharAt(std::string_view t, std::size_t pos, LeadBytePredicate isLeadByte,
                std::size_t& width) {
    const auto lead = static_cast<uint8_t>(t[pos]);
    // A lead byte that ends the text counts as a single character, which also keeps the read of
    // the next byte in bounds. This happens when the 49-byte cut splits a pair.
    if (isLeadByte && pos + 1 < t.size() && isLeadByte(lead)) {
        width = 2;
        return uint32_t{lead} << 8 | static_cast<uint8_t>(t[pos + 1]);
    }
    width = 1;
    return lead;
}

// Compares two numbers without the overflow of a plain 32-bit difference.
int Sign(int64_t difference) {
    return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
}

}  // namespace

std::string_view CompareView(std::string_view text) {
    // The length cut comes before the search, so no more than 49 bytes are scanned however long
    // the cell is.
    text = text.substr(0, std::min(text.size(), kCompareLength));
    const std::size_t zero = text.find('\0');
    return zero == std::string_view::npos ? text : text.substr(0, zero);
}

int CompareCellTexts(std::string_view a, std::string_view b, LeadBytePredicate isLeadByte) {
    a = CompareView(a);
    b = CompareView(b);
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        std::size_t wa = 0;
        std::size_t wb = 0;
        const uint32_t ca = CharAt(a, i, isLeadByte, wa);
        const uint32_t cb = CharAt(b, j, isLeadByte, wb);
        if (ca != cb) {
            return ca < cb ? -1 : 1;
        }
        i += wa;
        j += wb;
    }
    if (i < a.size()) {
        return 1;
    }
    return j < b.size() ? -1 : 0;
}

int32_t ParseCellNumber(std::string_view text) {
    text = CompareView(text);
    std::size_t pos = 0;
    while (pos < text.size() && IsSpace(text[pos])) {
        ++pos;
    }
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    // Accumulated as a magnitude; 49 bytes of digits would overflow anything, so stop
    // growing once past the int32 range.
    int64_t value = 0;
    // One more than INT32_MAX, so that the lowest int32 can be reached: "-2147483648" accumulates
    // 2147483648 and negates to it exactly, while the same digits without a minus sign are lowered
    // to 2147483647 at the end. Clamping after each digit keeps the next multiplication by ten
    // well inside 64 bits.
    constexpr int64_t kLimit = int64_t{INT32_MAX} + 1;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        value = std::min(value * 10 + (text[pos] - '0'), kLimit);
    }
    if (negative) {
        return static_cast<int32_t>(-value);
    }
    return static_cast<int32_t>(std::min<int64_t>(value, INT32_MAX));
}

int CompareRowTexts(std::string_view a, std::string_view b, int32_t sortKind,
                    LeadBytePredicate isLeadByte) {
    switch (static_cast<SortKind>(sortKind)) {
        case SortKind::TextAscending:
            return CompareCellTexts(a, b, isLeadByte);
        case SortKind::NumberAscending:
            // The left operand is widened first, since INT32_MIN minus 1 would overflow 32 bits.
            return Sign(int64_t{ParseCellNumber(a)} - ParseCellNumber(b));
        case SortKind::TextDescending:
            return -CompareCellTexts(a, b, isLeadByte);
        case SortKind::NumberDescending:
            return Sign(int64_t{ParseCellNumber(b)} - ParseCellNumber(a));
    }
    // Reached for a value that matches no case; such rows count as equal.
    return 0;
}

}  // namespace lexinor
