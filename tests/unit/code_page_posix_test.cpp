// The iconv converter answers from tables it builds once per code page: it must give exactly
// what iconv gives, character by character, in both directions.
#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>
#include <string>

#include "platform/code_page.h"

using common::AppendUtf8;
using common::CodePageToUtf8;
using common::ConvertResult;
using common::ConvertStatus;
using common::Utf8ToCodePage;

namespace lexinor {
namespace {

// iconv's own conversion of one short text; nullopt when it refuses.
std::optional<std::string> Iconv(iconv_t handle, const std::string& text) {
    char buffer[16];
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* out = buffer;
    std::size_t outLeft = sizeof buffer;
    if (::iconv(handle, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1)) {
        ::iconv(handle, nullptr, nullptr, nullptr, nullptr);
        return std::nullopt;
    }
    return std::string(buffer, static_cast<std::size_t>(out - buffer));
}

TEST(CodePagePosix, AgreesWithIconvOnEveryByteAndCharacter) {
    for (const unsigned codePage : {874u, 1250u, 1251u, 1252u, 1253u, 1254u, 1256u, 1257u}) {
        const std::string name = "CP" + std::to_string(codePage);
        const iconv_t toUtf8 = ::iconv_open("UTF-8", name.c_str());
        const iconv_t fromUtf8 = ::iconv_open(name.c_str(), "UTF-8");
        ASSERT_NE(toUtf8, reinterpret_cast<iconv_t>(-1)) << name;
        ASSERT_NE(fromUtf8, reinterpret_cast<iconv_t>(-1)) << name;
        int converted = 0;
        for (int b = 0; b < 256; ++b) {
            const std::string byte(1, static_cast<char>(b));
            const std::optional<std::string> expected = Iconv(toUtf8, byte);
            std::string out;
            const ConvertResult r = CodePageToUtf8("ab" + byte, codePage, out);
            ASSERT_EQ(r.ok(), expected.has_value()) << name << " byte " << b;
            if (r.ok()) {
                EXPECT_EQ(out, "ab" + *expected) << name << " byte " << b;
            } else {
                EXPECT_EQ(r.position, 2u) << name << " byte " << b;
                EXPECT_EQ(r.character, static_cast<char32_t>(b)) << name << " byte " << b;
            }
        }
        // Every character of the Basic Multilingual Plane, and a few beyond it.
        for (char32_t c = 0; c < 0x10100; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF) {
                continue;
            }
            std::string utf8;
            AppendUtf8(c, utf8);
            const std::optional<std::string> expected = Iconv(fromUtf8, utf8);
            std::string out;
            const ConvertResult r = Utf8ToCodePage("a" + utf8, codePage, out);
            ASSERT_EQ(r.ok(), expected.has_value())
                << name << " U+" << std::hex << static_cast<unsigned>(c);
            if (r.ok()) {
                ++converted;
                EXPECT_EQ(out, "a" + *expected)
                    << name << " U+" << std::hex << static_cast<unsigned>(c);
            } else {
                EXPECT_EQ(r.status, ConvertStatus::NotInCodePage)
                    << name << " U+" << std::hex << static_cast<unsigned>(c);
                EXPECT_EQ(r.position, 1u) << name << " U+" << std::hex << static_cast<unsigned>(c);
                EXPECT_EQ(r.character, c) << name << " U+" << std::hex << static_cast<unsigned>(c);
            }
        }
        // A single-byte code page gives at most 256 characters, and these give more than ASCII.
        EXPECT_GT(converted, 200) << name;
        EXPECT_LE(converted, 256) << name;
        ::iconv_close(toUtf8);
        ::iconv_close(fromUtf8);
    }
}

}  // namespace
}  // namespace lexinor
