// The code-page conversion through iconv.
#include <iconv.h>

#include <cerrno>
#include <string>

#include "core/code_page.h"

namespace lexinor {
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

    // Converts all of text into out; on failure, the offset of the byte iconv stopped at.
    // Through a buffer of fixed size: sizing out for the worst case would clear four times
    // the input first.
    [[nodiscard]] bool Run(std::string_view text, std::string& out, std::size_t& failedAt) {
        out.clear();
        out.reserve(text.size() + text.size() / 2);
        char buffer[65536];
        char* in = const_cast<char*>(text.data());
        std::size_t inLeft = text.size();
        while (inLeft > 0) {
            char* outPtr = buffer;
            std::size_t outLeft = sizeof buffer;
            const std::size_t done = ::iconv(handle_, &in, &inLeft, &outPtr, &outLeft);
            out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
            // E2BIG: the buffer is full, and it always holds more than one character.
            if (done == static_cast<std::size_t>(-1) && errno != E2BIG) {
                failedAt = static_cast<std::size_t>(in - text.data());
                return false;
            }
        }
        return true;
    }

private:
    iconv_t handle_;
};

}  // namespace

ConvertResult CodePageToUtf8(std::string_view text, unsigned codePage, std::string& out) {
    ConvertResult result;
    if (!IsSupportedCodePage(codePage)) {
        result.status = ConvertStatus::UnsupportedCodePage;
        return result;
    }
    Converter converter("UTF-8", IconvName(codePage));
    std::size_t failedAt = 0;
    if (!converter.ok()) {
        result.status = ConvertStatus::UnsupportedCodePage;
    } else if (!converter.Run(text, out, failedAt)) {
        // A single-byte code page has no cut sequences: whatever stops iconv is an undefined byte.
        result.status = ConvertStatus::NotInCodePage;
        result.position = failedAt;
        result.character = static_cast<uint8_t>(text[failedAt]);
    }
    return result;
}

ConvertResult Utf8ToCodePage(std::string_view text, unsigned codePage, std::string& out) {
    ConvertResult result;
    if (!IsSupportedCodePage(codePage)) {
        result.status = ConvertStatus::UnsupportedCodePage;
        return result;
    }
    // Checked first, so that iconv stopping means a character the code page lacks.
    const std::size_t invalid = FindInvalidUtf8(text);
    if (invalid != std::string_view::npos) {
        result.status = ConvertStatus::InvalidUtf8;
        result.position = invalid;
        return result;
    }
    Converter converter(IconvName(codePage), "UTF-8");
    std::size_t failedAt = 0;
    if (!converter.ok()) {
        result.status = ConvertStatus::UnsupportedCodePage;
    } else if (!converter.Run(text, out, failedAt)) {
        std::size_t length = 0;
        result.status = ConvertStatus::NotInCodePage;
        result.position = failedAt;
        result.character = DecodeUtf8At(text, failedAt, length);
    }
    return result;
}

}  // namespace lexinor
