#pragma once
// Conversion between 8-bit text in a Windows code page and UTF-8, through the platform's own
// converter: iconv on POSIX (platform/posix/code_page.cpp), MultiByteToWideChar and
// WideCharToMultiByte on Windows (platform/win32/code_page.cpp). Both pass the same tests.
// Part of the platform library.
//
// Strict in both directions; nothing is ever replaced by a best fit or a default character:
//   - a code-page byte the code page leaves undefined (0x81 in 1252) is refused, although
//     Windows itself would turn it into the C1 control of the same number;
//   - a character the code page lacks is refused, and so are the C1 controls (U+0080 to
//     U+009F) and private-use characters, the other half of the same rule;
//   - malformed UTF-8 (a stray continuation byte, a cut sequence, an overlong form, a
//     surrogate, anything beyond U+10FFFF) is refused.
// A zero byte converts to a zero byte. Input is not expected to start with a byte-order mark;
// one converts like any other character (U+FEFF, which no supported code page has).
//
// Usage:
//   std::string utf8;
//   const ConvertResult r = CodePageToUtf8(text, 1250, utf8);
//   if (!r.ok()) { ... r.status, r.position, r.character ... }

#include <cstddef>
#include <string>
#include <string_view>

namespace common {

inline constexpr unsigned kDefaultCodePage = 1252;

enum class ConvertStatus {
    Converted,
    UnsupportedCodePage,  // not one of the code pages below
    NotInCodePage,        // a character the code page lacks, or an undefined code-page byte
    InvalidUtf8,          // the UTF-8 input is malformed at position
};

struct ConvertResult {
    ConvertStatus status = ConvertStatus::Converted;
    // Byte offset in the input of the first character refused; 0 when converted.
    std::size_t position = 0;
    // The refused character: its code point (from UTF-8) or the byte (from a code page).
    // 0 for InvalidUtf8 and UnsupportedCodePage.
    char32_t character = 0;
    [[nodiscard]] bool ok() const { return status == ConvertStatus::Converted; }
};

// The single-byte Windows code pages that both converters handle alike: 874, 1250 to 1254,
// 1256 and 1257. (1255 and 1258 are left out: iconv composes their combining marks.)
[[nodiscard]] bool IsSupportedCodePage(unsigned codePage);

// out receives the whole conversion when the result is ok, and is left unspecified otherwise.
[[nodiscard]] ConvertResult CodePageToUtf8(std::string_view text, unsigned codePage,
                                           std::string& out);
[[nodiscard]] ConvertResult Utf8ToCodePage(std::string_view text, unsigned codePage,
                                           std::string& out);

// For messages: "U+0141 (Ł)" for a character from UTF-8, "byte 0x81" for a code-page byte.
[[nodiscard]] std::string DescribeRefusedCharacter(const ConvertResult& result, bool fromUtf8);

// Platform-free UTF-8 helpers the two implementations share.
// The offset of the first malformed sequence, or npos when text is well-formed UTF-8.
[[nodiscard]] std::size_t FindInvalidUtf8(std::string_view text);
// The code point of the well-formed sequence at position, and its length in bytes.
[[nodiscard]] char32_t DecodeUtf8At(std::string_view text, std::size_t position,
                                    std::size_t& length);
// Appends the UTF-8 form of a code point below U+110000 that is no surrogate.
void AppendUtf8(char32_t character, std::string& out);
// What Windows' converter gives for a byte a code page leaves undefined: a C1 control or a
// private-use character. Refused both ways, as iconv refuses them.
[[nodiscard]] constexpr bool IsCodePageHole(char32_t c) {
    return (c >= 0x80 && c <= 0x9F) || (c >= 0xE000 && c <= 0xF8FF);
}

}  // namespace common
