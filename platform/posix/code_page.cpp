// The code-page conversion through iconv. The code pages are single-byte, so iconv's answer for
// each of the 256 bytes, and for the characters they give, is asked once per code page and kept
// in tables: asking iconv text by text cost far more than the conversion itself. A character the
// tables do not hold is still put to iconv, so the result is always iconv's.
#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/code_page.h"

namespace common {
namespace {

// iconv's names for the code pages IsSupportedCodePage allows.
std::string IconvName(unsigned codePage) {
    return "CP" + std::to_string(codePage);
}

class Converter {
public:
    Converter(const std::string& to, const std::string& from)
        : handle_(::iconv_open(to.c_str(), from.c_str())) {}
    ~Converter() {
        if (ok()) {
            ::iconv_close(handle_);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    [[nodiscard]] bool ok() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

    // Converts all of a short text (one character); false when iconv refuses it.
    [[nodiscard]] bool Run(std::string_view text, std::string& out) {
        out.clear();
        char buffer[16];
        char* in = const_cast<char*>(text.data());
        std::size_t inLeft = text.size();
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t done = ::iconv(handle_, &in, &inLeft, &outPtr, &outLeft);
        if (done == static_cast<std::size_t>(-1) || inLeft != 0) {
            return false;
        }
        // A stateful converter may still have bytes to give.
        if (::iconv(handle_, nullptr, nullptr, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
            return false;
        }
        out.assign(buffer, static_cast<std::size_t>(outPtr - buffer));
        return true;
    }

private:
    iconv_t handle_;
};

constexpr int kRefused = -1;

struct CodePageTable {
    bool ok = false;  // iconv knows the code page
    // Each byte's UTF-8 form, padded to four bytes, and its length: 0 where iconv refuses the
    // byte.
    std::array<std::array<char, 4>, 256> utf8{};
    std::array<uint8_t, 256> utf8Length{};
    // The byte iconv gives for an ASCII character, or kRefused.
    std::array<int, 128> fromAscii{};
    // The same for the other characters the bytes give, sorted by character.
    std::vector<std::pair<char32_t, uint8_t>> fromCharacter;
    // Every ASCII character is its own byte both ways, so ASCII runs are copied as they are.
    bool asciiSame = false;
};

// The length of the run of ASCII bytes at the start of text, measured eight bytes at a time:
// most of any text is ASCII.
std::size_t AsciiRun(std::string_view text) {
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        uint64_t word = 0;
        std::memcpy(&word, text.data() + i, 8);
        if ((word & 0x8080808080808080u) != 0) {
            break;
        }
    }
    while (i < text.size() && static_cast<uint8_t>(text[i]) < 0x80) {
        ++i;
    }
    return i;
}

std::unique_ptr<const CodePageTable> BuildTable(unsigned codePage) {
    auto table = std::make_unique<CodePageTable>();
    Converter toUtf8("UTF-8", IconvName(codePage));
    Converter fromUtf8(IconvName(codePage), "UTF-8");
    if (!toUtf8.ok() || !fromUtf8.ok()) {
        return table;
    }
    table->ok = true;
    table->fromAscii.fill(kRefused);
    std::string utf8;
    std::string back;
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        if (!toUtf8.Run(std::string_view(&byte, 1), utf8) || utf8.empty() || utf8.size() > 4 ||
            FindInvalidUtf8(utf8) != std::string_view::npos) {
            continue;
        }
        const auto at = static_cast<std::size_t>(b);
        std::copy(utf8.begin(), utf8.end(), table->utf8[at].begin());
        table->utf8Length[at] = static_cast<uint8_t>(utf8.size());
        std::size_t length = 0;
        const char32_t c = DecodeUtf8At(utf8, 0, length);
        if (length != utf8.size() || !fromUtf8.Run(utf8, back) || back.size() != 1) {
            continue;
        }
        const auto to = static_cast<uint8_t>(back[0]);
        if (c < 0x80) {
            table->fromAscii[c] = to;
        } else {
            table->fromCharacter.emplace_back(c, to);
        }
    }
    table->asciiSame = true;
    for (int b = 0; b < 0x80; ++b) {
        const auto at = static_cast<std::size_t>(b);
        table->asciiSame = table->asciiSame && table->fromAscii[at] == b &&
                           table->utf8Length[at] == 1 && table->utf8[at][0] == static_cast<char>(b);
    }
    std::sort(table->fromCharacter.begin(), table->fromCharacter.end());
    table->fromCharacter.erase(
        std::unique(table->fromCharacter.begin(), table->fromCharacter.end(),
                    [](const auto& a, const auto& b) { return a.first == b.first; }),
        table->fromCharacter.end());
    return table;
}

// The table of a supported code page, built on first use; kept for the program's life.
const CodePageTable& TableOf(unsigned codePage) {
    static std::mutex mutex;
    static std::vector<std::pair<unsigned, std::unique_ptr<const CodePageTable>>> tables;
    const std::lock_guard<std::mutex> lock(mutex);
    for (const auto& [page, table] : tables) {
        if (page == codePage) {
            return *table;
        }
    }
    tables.emplace_back(codePage, BuildTable(codePage));
    return *tables.back().second;
}

// iconv's byte for a character the table does not hold; kRefused when it has none.
int AskIconv(unsigned codePage, std::string_view character) {
    Converter fromUtf8(IconvName(codePage), "UTF-8");
    std::string out;
    if (!fromUtf8.ok() || !fromUtf8.Run(character, out) || out.size() != 1) {
        return kRefused;
    }
    return static_cast<uint8_t>(out[0]);
}

}  // namespace

ConvertResult CodePageToUtf8(std::string_view text, unsigned codePage, std::string& out) {
    ConvertResult result;
    const CodePageTable* table = IsSupportedCodePage(codePage) ? &TableOf(codePage) : nullptr;
    if (!table || !table->ok) {
        result.status = ConvertStatus::UnsupportedCodePage;
        return result;
    }
    // Measured first, so that the output is sized once.
    std::size_t size = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (table->asciiSame) {
            const std::size_t run = AsciiRun(text.substr(i));
            size += run;
            i += run;
            if (i == text.size()) {
                break;
            }
        }
        const uint8_t length = table->utf8Length[static_cast<uint8_t>(text[i])];
        if (length == 0) {
            result.status = ConvertStatus::NotInCodePage;
            result.position = i;
            result.character = static_cast<uint8_t>(text[i]);
            return result;
        }
        size += length;
    }
    // Every byte's form is copied whole, so the last one needs three bytes of room more.
    out.resize(size + 3);
    char* to = out.data();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (table->asciiSame) {
            const std::size_t run = AsciiRun(text.substr(i));
            to = std::copy_n(text.data() + i, run, to);
            i += run;
            if (i == text.size()) {
                break;
            }
        }
        const auto b = static_cast<uint8_t>(text[i]);
        std::copy_n(table->utf8[b].data(), 4, to);
        to += table->utf8Length[b];
    }
    out.resize(size);
    return result;
}

ConvertResult Utf8ToCodePage(std::string_view text, unsigned codePage, std::string& out) {
    ConvertResult result;
    const CodePageTable* table = IsSupportedCodePage(codePage) ? &TableOf(codePage) : nullptr;
    if (!table || !table->ok) {
        result.status = ConvertStatus::UnsupportedCodePage;
        return result;
    }
    // Checked first, so that a character refused means one the code page lacks.
    const std::size_t invalid = FindInvalidUtf8(text);
    if (invalid != std::string_view::npos) {
        result.status = ConvertStatus::InvalidUtf8;
        result.position = invalid;
        return result;
    }
    // One byte per character: never longer than the input.
    out.resize(text.size());
    std::size_t size = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (table->asciiSame) {
            const std::size_t run = AsciiRun(text.substr(i));
            std::copy_n(text.data() + i, run, out.data() + size);
            size += run;
            i += run;
            if (i == text.size()) {
                break;
            }
        }
        const auto lead = static_cast<uint8_t>(text[i]);
        std::size_t length = 1;
        int byte = kRefused;
        char32_t c = lead;
        if (lead < 0x80) {
            byte = table->fromAscii[lead];
        } else {
            c = DecodeUtf8At(text, i, length);
            const auto found =
                std::lower_bound(table->fromCharacter.begin(), table->fromCharacter.end(), c,
                                 [](const std::pair<char32_t, uint8_t>& entry, char32_t x) {
                                     return entry.first < x;
                                 });
            if (found != table->fromCharacter.end() && found->first == c) {
                byte = found->second;
            }
        }
        if (byte == kRefused) {
            byte = AskIconv(codePage, text.substr(i, length));
        }
        if (byte == kRefused) {
            result.status = ConvertStatus::NotInCodePage;
            result.position = i;
            result.character = c;
            return result;
        }
        out[size++] = static_cast<char>(byte);
        i += length;
    }
    out.resize(size);
    return result;
}

}  // namespace common
