/*
 * Builds a language file's image in memory and, only when that succeeds, puts the new text offsets
 * into the caller's file bytes. The span form wraps its texts in a callback and goes through the
 * callback form.
 */
#include "tests/support/language_image.h"

namespace lexinor::test {

BuildResult BuildLanguageImageFrom(std::vector<uint8_t>& fileBytes, const EntryTextSource& textOf,
                                   std::vector<uint8_t>& image,
                                   const std::array<uint8_t, 256>* poolMap) {
    const BuildResult built = BuildLanguageImageOf(fileBytes, textOf, image, poolMap);
    if (built == BuildResult::Built) {
        // A second writer works out the layout again from the same bytes and texts, so textOf must
        // answer alike each time.
        LanguageImageWriter writer;
        static_cast<void>(writer.Prepare(fileBytes, textOf));
        writer.KeepTextOffsets(fileBytes);
    }
    return built;
}

BuildResult BuildLanguageImage(std::vector<uint8_t>& fileBytes, std::span<const std::string> texts,
                               std::vector<uint8_t>& image,
                               const std::array<uint8_t, 256>* poolMap) {
    const EntryTextSource textOf = [texts](uint32_t i, std::string& text) {
        if (i < texts.size()) {
            text = texts[i];
        } else {
            text.clear();
        }
    };
    return BuildLanguageImageFrom(fileBytes, textOf, image, poolMap);
}

}  // namespace lexinor::test
