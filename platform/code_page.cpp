// The platform-free half of the code-page conversion: which code pages, UTF-8 checks, messages.
#include "platform/code_page.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace common {

bool IsSupportedCodePage(unsigned codePage) {
    switch (codePage) {
        case 874:
        case 1250:
        case 1251:
        case 1252:
        case 1253:
        case 1254:
        case 1256:
        case 1257:
            return true;
        default:
            return false;
    }
}

namespace {

// Length and code point of the well-formed sequence at position; length 0 when malformed.
char32_t Decode(std::string_view text, std::size_t position, std::size_t& length) {
    // Nothing is checked before byte(0) is read, so position must be below text.size().
    const auto byte = [&](std::size_t i) { return static_cast<uint8_t>(text[position + i]); };
    const uint8_t lead = byte(0);
    // Stays 0 on every failing return; the result 0 alone cannot tell malformed input from a zero
    // byte, which gives length 1.
    length = 0;
    std::size_t need = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        length = 1;
        return lead;
    }
    // 0xC0 and 0xC1 could only start overlong two-byte forms and 0x80 to 0xBF are continuation
    // bytes, so none of them is a lead.
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
        c = lead & 0x1Fu;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        c = lead & 0x0Fu;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        c = lead & 0x07u;
        minimum = 0x10000;
    } else {
        return 0;
    }
    // The remaining size includes the lead: a three-byte form (need 2) with 2 bytes left is cut
    // short.
    if (text.size() - position <= need) {
        return 0;
    }
    for (std::size_t i = 1; i <= need; ++i) {
        if ((byte(i) & 0xC0u) != 0x80u) {
            return 0;
        }
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        c = (c << 6) | (byte(i) & 0x3Fu);
    }
    // The lead ranges still let through overlong E0 80 80 (0, below 0x800), ED A0 80 (U+D800) and
    // F4 90 80 80 (U+110000).
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return 0;
    }
    length = need + 1;
    return c;
}

}  // namespace

std::size_t FindInvalidUtf8(std::string_view text) {
    std::size_t position = 0;
    while (position < text.size()) {
        // ASCII runs are most of any text: eight bytes at a time.
        if (position + 8 <= text.size()) {
            uint64_t word = 0;
            std::memcpy(&word, text.data() + position, 8);
            // Tests the top bit of all eight bytes at once, so byte order does not matter; a hit
            // leaves the word to the single-byte steps below.
            if ((word & 0x8080808080808080u) == 0) {
                position += 8;
                continue;
            }
        }
        if (static_cast<uint8_t>(text[position]) < 0x80) {
            ++position;
            continue;
        }
        std::size_t length = 0;
        static_cast<void>(Decode(text, position, length));
        if (length == 0) {
            return position;
        }
        position += length;
    }
    return std::string_view::npos;
}

char32_t DecodeUtf8At(std::string_view text, std::size_t position, std::size_t& length) {
    return Decode(text, position, length);
}

void AppendUtf8(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // U+0141 has 0x141 >> 6 = 5 and low six bits 1, giving C5 81.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// fromUtf8 must match the direction of the conversion that produced result, since character holds
// a code point one way and a raw byte the other.
std::string DescribeRefusedCharacter(const ConvertResult& result, bool fromUtf8) {
    char buffer[32];
    if (!fromUtf8) {
        std::snprintf(buffer, sizeof buffer, "byte 0x%02X",
                      static_cast<unsigned>(result.character));
        return buffer;
    }
    // Pads to four digits, so 0xE9 reads U+00E9.
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(result.character));
    std::string text = buffer;
    // Controls and invisible characters are named by number only.
    if (result.character >= 0xA0 && result.character != 0xAD && result.character != 0xFEFF &&
        !(result.character >= 0x2000 && result.character <= 0x200F)) {
        text += " (";
        AppendUtf8(result.character, text);
        text += ")";
    }
    return text;
}

}  // namespace common
