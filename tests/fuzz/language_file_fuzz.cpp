// Language file reader: acceptance, every entry, and an image built from the texts read,
// which must read back to the same texts and must not change when the pool is dropped first.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "core/language_file.h"
#include "tests/support/language_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    if (lexinor::CheckLanguageFile(bytes) != lexinor::LanguageFileCheck::Accepted) {
        return 0;
    }
    const lexinor::LanguageFileView view(bytes);
    std::vector<std::string> texts;
    texts.reserve(view.EntryCount());
    for (uint32_t i = 0; i < view.EntryCount(); ++i) {
        (void)view.Entry(i);
        texts.emplace_back(view.Text(i));
    }
    std::vector<uint8_t> file(bytes.begin(), bytes.end());
    std::vector<uint8_t> cut(bytes.begin(), bytes.end());
    (void)lexinor::DropTextPool(cut);
    std::vector<uint8_t> image;
    std::vector<uint8_t> imageFromCut;
    const lexinor::BuildResult built = lexinor::test::BuildLanguageImage(file, texts, image);
    if (lexinor::test::BuildLanguageImage(cut, texts, imageFromCut) != built ||
        imageFromCut != image) {
        std::abort();
    }
    if (built != lexinor::BuildResult::Built) {
        return 0;
    }
    if (lexinor::CheckLanguageFile(image) != lexinor::LanguageFileCheck::Accepted) {
        std::abort();
    }
    const lexinor::LanguageFileView rebuilt(image);
    for (uint32_t i = 0; i < rebuilt.EntryCount(); ++i) {
        if (rebuilt.Text(i) != texts[i]) {
            std::abort();
        }
    }
    return 0;
}
