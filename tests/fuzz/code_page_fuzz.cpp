// The code-page conversion on any bytes, both ways: whatever converts comes back unchanged,
// and whatever is refused is refused at a position inside the input.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/code_page.h"

namespace {

// Converts the same bytes in both directions for each of two code pages and aborts unless a
// success converts back exactly. A refusal must name a position below the input's size, so empty
// input has to convert both ways.
void Check(std::string_view bytes, unsigned codePage) {
    std::string out;
    std::string back;
    const common::ConvertResult fromUtf8 = common::Utf8ToCodePage(bytes, codePage, out);
    if (fromUtf8.ok()) {
        if (!common::CodePageToUtf8(out, codePage, back).ok() || back != bytes) {
            std::abort();
        }
    } else if (fromUtf8.position >= bytes.size()) {
        std::abort();
    }
    // Valid UTF-8 may still be refused, but not with InvalidUtf8; the two checks must agree on
    // validity even when the conversion fails for another reason.
    if ((common::FindInvalidUtf8(bytes) == std::string_view::npos) !=
        (fromUtf8.status != common::ConvertStatus::InvalidUtf8)) {
        std::abort();
    }
    const common::ConvertResult fromCodePage = common::CodePageToUtf8(bytes, codePage, out);
    if (fromCodePage.ok()) {
        if (!common::Utf8ToCodePage(out, codePage, back).ok() || back != bytes) {
            // The reported character must also be the very byte at the refused position.
            std::abort();
        }
    } else if (fromCodePage.position >= bytes.size() ||
               fromCodePage.character != static_cast<uint8_t>(bytes[fromCodePage.position])) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const unsigned codePage : {1250u, 1252u}) {
        Check(bytes, codePage);
    }
    return 0;
}
