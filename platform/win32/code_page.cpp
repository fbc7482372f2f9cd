// The code-page conversion through MultiByteToWideChar and WideCharToMultiByte.
#include <windows.h>

#include <climits>
#include <cstdint>
#include <string>

#include "platform/code_page.h"

namespace common {
namespace {

// Measures first, then converts. MB_ERR_INVALID_CHARS makes bad input fail instead of being
// replaced or dropped. Empty text gives false, because the system call rejects a length of 0, so
// callers handle it beforehand.
bool ToWide(UINT codePage, std::string_view text, std::wstring& wide) {
    const int length = static_cast<int>(text.size());
    const int needed =
        MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
    if (needed <= 0) {
        return false;
    }
    wide.resize(static_cast<std::size_t>(needed));
    return MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), length, wide.data(),
                               needed) == needed;
}

// False when the code page lacks a character (no best fit, no default character).
bool FromWide(UINT codePage, std::wstring_view wide, std::string& out) {
    const int length = static_cast<int>(wide.size());
    const bool utf8 = codePage == CP_UTF8;
    BOOL usedDefault = FALSE;
    // For UTF-8 the system call rejects both this flag and a used-default pointer, so neither is
    // passed. For other code pages they are what reveals a character that would have been
    // approximated or replaced.
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL* used = utf8 ? nullptr : &usedDefault;
    const int needed =
        WideCharToMultiByte(codePage, flags, wide.data(), length, nullptr, 0, nullptr, used);
    if (needed <= 0 || usedDefault) {
        return false;
    }
    out.resize(static_cast<std::size_t>(needed));
    return WideCharToMultiByte(codePage, flags, wide.data(), length, out.data(), needed, nullptr,
                               used) == needed &&
           !usedDefault;
}

ConvertResult Refused(std::size_t position, char32_t character) {
    ConvertResult result;
    result.status = ConvertStatus::NotInCodePage;
    result.position = position;
    result.character = character;
    return result;
}

}  // namespace

ConvertResult CodePageToUtf8(std::string_view text, unsigned codePage, std::string& out) {
    out.clear();
    // The first check is this program's own list, the second whether the system has the code page
    // installed.
    if (!IsSupportedCodePage(codePage) || !IsValidCodePage(codePage)) {
        return ConvertResult{ConvertStatus::UnsupportedCodePage};
    }
    if (text.empty()) {
        return {};
    }
    // The sizes are passed as int. A UTF-16 unit takes at most three bytes in UTF-8, so a quarter
    // of INT_MAX leaves room for the result as well.
    if (text.size() > INT_MAX / 4) {
        return Refused(0, static_cast<uint8_t>(text[0]));
    }
    std::wstring wide;
    // The sizes must match because the positions reported below take character i to come from byte
    // i.
    if (!ToWide(codePage, text, wide) || wide.size() != text.size()) {
        // Find the byte the converter refused, one byte at a time.
        std::wstring one;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (!ToWide(codePage, text.substr(i, 1), one)) {
                return Refused(i, static_cast<uint8_t>(text[i]));
            }
        }
        // Each byte converts by itself, so no single one can be blamed and the first stands for
        // the whole text.
        return Refused(0, static_cast<uint8_t>(text[0]));
    }
    // Single-byte code pages: character i comes from byte i.
    for (std::size_t i = 0; i < wide.size(); ++i) {
        // The system call can accept a byte that the code page leaves undefined, so its result is
        // checked too.
        if (IsCodePageHole(wide[i])) {
            return Refused(i, static_cast<uint8_t>(text[i]));
        }
    }
    if (!FromWide(CP_UTF8, wide, out)) {
        return Refused(0, static_cast<uint8_t>(text[0]));
    }
    return {};
}

ConvertResult Utf8ToCodePage(std::string_view text, unsigned codePage, std::string& out) {
    out.clear();
    if (!IsSupportedCodePage(codePage) || !IsValidCodePage(codePage)) {
        return ConvertResult{ConvertStatus::UnsupportedCodePage};
    }
    // Checked up front so that DecodeUtf8At meets only well-formed sequences and each step of
    // length lands on the start of a character.
    const std::size_t invalid = FindInvalidUtf8(text);
    if (invalid != std::string_view::npos) {
        return ConvertResult{ConvertStatus::InvalidUtf8, invalid};
    }
    if (text.empty()) {
        return {};
    }
    if (text.size() > INT_MAX / 4) {
        return ConvertResult{ConvertStatus::InvalidUtf8, 0};
    }
    std::wstring wide;
    if (ToWide(CP_UTF8, text, wide) && FromWide(codePage, wide, out)) {
        // The converter maps the C1 controls and private-use characters back to the bytes a
        // code page leaves undefined; refused as iconv refuses them.
        std::size_t position = 0;
        // Positions are byte offsets and not character counts: in "aéb" the letters lie at 0, 1
        // and 3, as the second takes two bytes.
        while (position < text.size()) {
            std::size_t length = 1;
            const char32_t c = DecodeUtf8At(text, position, length);
            if (IsCodePageHole(c)) {
                return Refused(position, c);
            }
            position += length;
        }
        return {};
    }
    // Find the first character the code page lacks, one character at a time.
    std::string one;
    std::size_t position = 0;
    while (position < text.size()) {
        std::size_t length = 1;
        const char32_t c = DecodeUtf8At(text, position, length);
        // The whole sequence is converted at once, so a character of four bytes keeps both halves
        // of its surrogate pair together.
        if (IsCodePageHole(c) || !ToWide(CP_UTF8, text.substr(position, length), wide) ||
            !FromWide(codePage, wide, one)) {
            return Refused(position, c);
        }
        position += length;
    }
    // Reached when each character converts alone but the whole text did not; character 0 then
    // names none.
    return Refused(0, 0);
}

}  // namespace common
