// The platform's code-page converter behind one seam: iconv natively, the Win32 converter
// under Wine; both must give the same results.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/code_page.h"

using common::CodePageToUtf8;
using common::ConvertResult;
using common::ConvertStatus;
using common::DescribeRefusedCharacter;
using common::FindInvalidUtf8;
using common::Utf8ToCodePage;

namespace lexinor {
namespace {

// What FindInvalidUtf8 returns for well-formed text.
constexpr std::size_t kNone = std::string::npos;

// Describes one conversion in either direction. The position is a byte offset into the input. The
// character is the byte's value when converting from a code page and the code point when
// converting from UTF-8, but 0 if the UTF-8 itself is malformed.
struct Case {
    const char* why;
    unsigned codePage;
    std::string input;
    ConvertStatus status;
    std::string output;    // when converted
    std::size_t position;  // when refused
    char32_t character;    // when refused
};

TEST(CodePage, FromCodePageToUtf8) {
    // The literals are split before "d" because it is a hex digit and would otherwise be taken
    // into the \x escape. The text with a zero byte needs its explicit length, or it would end
    // after "a".
    const Case cases[] = {
        {"1252 letters and the euro", 1252, "Caf\xE9 \x80", ConvertStatus::Converted,
         "Caf\xC3\xA9 \xE2\x82\xAC", 0, 0},
        {"1250 Polish letters", 1250,
         "\xA3\xF3"
         "d\x9F",
         ConvertStatus::Converted,
         "\xC5\x81\xC3\xB3"
         "d\xC5\xBA",
         0, 0},
        {"empty", 1252, "", ConvertStatus::Converted, "", 0, 0},
        {"a zero byte passes", 1252, std::string("a\0b", 3), ConvertStatus::Converted,
         std::string("a\0b", 3), 0, 0},
        {"undefined in 1252", 1252, "ab\x81", ConvertStatus::NotInCodePage, "", 2, 0x81},
        {"undefined in 1250", 1250, "\x98", ConvertStatus::NotInCodePage, "", 0, 0x98},
        {"not a Windows code page", 437, "a", ConvertStatus::UnsupportedCodePage, "", 0, 0},
        {"UTF-8 is not a code page here", 65001, "a", ConvertStatus::UnsupportedCodePage, "", 0, 0},
        {"composing code page", 1258, "a", ConvertStatus::UnsupportedCodePage, "", 0, 0},
    };
    for (const Case& c : cases) {
        std::string out;
        const ConvertResult r = CodePageToUtf8(c.input, c.codePage, out);
        EXPECT_EQ(r.status, c.status) << c.why;
        // An unsupported code page is checked by its status alone, since no character was refused.
        if (c.status == ConvertStatus::Converted) {
            EXPECT_EQ(out, c.output) << c.why;
        } else if (c.status == ConvertStatus::NotInCodePage) {
            EXPECT_EQ(r.position, c.position) << c.why;
            EXPECT_EQ(r.character, c.character) << c.why;
        }
    }
}

TEST(CodePage, FromUtf8ToCodePage) {
    const std::string lodz =
        "\xC5\x81\xC3\xB3"
        "d\xC5\xBA";
    // Positions count bytes up to the start of the offending sequence: 1 for the L with stroke
    // after "x", 3 for the emoji after "ok ". A byte-order mark is refused like other characters
    // outside the page, not dropped. U+0081 is refused too, although 0x81 exists as a byte,
    // because 1252 leaves that byte undefined.
    const Case cases[] = {
        {"1250 Polish letters", 1250, lodz, ConvertStatus::Converted,
         "\xA3\xF3"
         "d\x9F",
         0, 0},
        {"1252 euro", 1252, "a\xE2\x82\xAC", ConvertStatus::Converted, "a\x80", 0, 0},
        {"L with stroke is not in 1252", 1252, "x" + lodz, ConvertStatus::NotInCodePage, "", 1,
         0x141},
        {"beyond the BMP", 1252, "ok \xF0\x9F\x98\x80", ConvertStatus::NotInCodePage, "", 3,
         0x1F600},
        {"a byte-order mark", 1252,
         "\xEF\xBB\xBF"
         "a",
         ConvertStatus::NotInCodePage, "", 0, 0xFEFF},
        {"a C1 control", 1252, "x\xC2\x81", ConvertStatus::NotInCodePage, "", 1, 0x81},
        {"a private-use character", 1250, "\xEE\x80\x80", ConvertStatus::NotInCodePage, "", 0,
         0xE000},
        {"cut sequence", 1252, "ab\xC3", ConvertStatus::InvalidUtf8, "", 2, 0},
        {"stray continuation byte", 1252, "a\x80", ConvertStatus::InvalidUtf8, "", 1, 0},
        {"overlong zero", 1252, "\xC0\x80", ConvertStatus::InvalidUtf8, "", 0, 0},
        {"overlong three bytes", 1252, "a\xE0\x80\xAF", ConvertStatus::InvalidUtf8, "", 1, 0},
        {"surrogate", 1252, "\xED\xA0\x80", ConvertStatus::InvalidUtf8, "", 0, 0},
        {"beyond U+10FFFF", 1252, "\xF4\x90\x80\x80", ConvertStatus::InvalidUtf8, "", 0, 0},
        {"a 1252 byte is no UTF-8", 1252, "Caf\xE9", ConvertStatus::InvalidUtf8, "", 3, 0},
        {"not a Windows code page", 850, "a", ConvertStatus::UnsupportedCodePage, "", 0, 0},
    };
    for (const Case& c : cases) {
        std::string out;
        const ConvertResult r = Utf8ToCodePage(c.input, c.codePage, out);
        EXPECT_EQ(r.status, c.status) << c.why;
        if (c.status == ConvertStatus::Converted) {
            EXPECT_EQ(out, c.output) << c.why;
        } else if (c.status != ConvertStatus::UnsupportedCodePage) {
            // Malformed input is located by its first byte, not by the one that breaks it: the
            // overlong sequence after "a" is reported at 1, with character 0.
            EXPECT_EQ(r.position, c.position) << c.why;
            EXPECT_EQ(r.character, c.character) << c.why;
        }
    }
}

// Every byte of the code page either comes back from its UTF-8 form or is one of the bytes
// the code page leaves undefined; both converters must agree on which those are.
TEST(CodePage, EveryByteRoundTripsOrIsAKnownHole) {
    // Spelled out by hand so that a converter which quietly maps an undefined byte to a control
    // character fails, even if it maps it back consistently.
    const struct {
        unsigned codePage;
        std::set<int> holes;
    } pages[] = {{1252, {0x81, 0x8D, 0x8F, 0x90, 0x9D}}, {1250, {0x81, 0x83, 0x88, 0x90, 0x98}}};
    for (const auto& page : pages) {
        std::set<int> refused;
        std::string all;
        // Starts at 1; the zero byte has its own case in FromCodePageToUtf8.
        for (int b = 1; b < 256; ++b) {
            const std::string byte(1, static_cast<char>(b));
            std::string utf8;
            if (!CodePageToUtf8(byte, page.codePage, utf8).ok()) {
                refused.insert(b);
                continue;
            }
            // Only accepted bytes are gathered, as a single undefined one would make the
            // conversion of the whole text fail. With five holes, 250 of the 255 bytes remain.
            all += byte;
            std::string back;
            ASSERT_TRUE(Utf8ToCodePage(utf8, page.codePage, back).ok())
                << page.codePage << " " << b;
            EXPECT_EQ(back, byte) << page.codePage << " " << b;
        }
        // Comparing the sets catches both a missing hole and an extra one.
        EXPECT_EQ(refused, page.holes) << page.codePage;
        // The same bytes in one piece, as the import and export convert whole texts.
        std::string utf8;
        std::string back;
        // Converting everything at once also covers characters that follow one another, which the
        // one-byte calls above cannot show.
        ASSERT_TRUE(CodePageToUtf8(all, page.codePage, utf8).ok());
        ASSERT_TRUE(Utf8ToCodePage(utf8, page.codePage, back).ok());
        EXPECT_EQ(back, all);
    }
}

TEST(CodePage, RefusedCharactersAreDescribedForMessages) {
    ConvertResult r;
    // The flag selects the wording: true treats the character as a code point, false as a
    // code-page byte.
    r.character = 0x141;
    EXPECT_EQ(DescribeRefusedCharacter(r, true), "U+0141 (\xC5\x81)");
    r.character = 0xFEFF;
    // The byte-order mark is invisible, so the number stands without the character in brackets.
    EXPECT_EQ(DescribeRefusedCharacter(r, true), "U+FEFF");
    r.character = 0x81;
    EXPECT_EQ(DescribeRefusedCharacter(r, false), "byte 0x81");
}

TEST(CodePage, FindsTheFirstMalformedUtf8) {
    EXPECT_EQ(FindInvalidUtf8("plain"), kNone);
    EXPECT_EQ(FindInvalidUtf8("\xC5\x81\xF0\x9F\x98\x80"), kNone);
    EXPECT_EQ(FindInvalidUtf8("ok\xC5"), 2u);
    // The sequence is broken by the "a" at 3, but the result is 2, where its lead byte stands. The
    // literal is split so that "a" is not read as part of the escape.
    EXPECT_EQ(FindInvalidUtf8("ok\xC5"
                              "a"),
              2u);
    // 0xF5 cannot start a UTF-8 sequence, as it would encode values above U+10FFFF, so the first
    // byte is already wrong.
    EXPECT_EQ(FindInvalidUtf8("\xF5\x80\x80\x80"), 0u);
}

}  // namespace
}  // namespace lexinor
