#pragma once
// A save's image whole in memory for the tests, as the document's writer makes it, with the
// file's bytes then taking the new text offsets as the document keeps them after a save.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/language_file.h"

namespace lexinor::test {

// Entry i's text is textOf(i); the image is left as it was unless Built.
[[nodiscard]] BuildResult BuildLanguageImageFrom(std::vector<uint8_t>& fileBytes,
                                                 const EntryTextSource& textOf,
                                                 std::vector<uint8_t>& image,
                                                 const std::array<uint8_t, 256>* poolMap = nullptr);
// Entry i's text is texts[i]; a missing one is empty.
[[nodiscard]] BuildResult BuildLanguageImage(std::vector<uint8_t>& fileBytes,
                                             std::span<const std::string> texts,
                                             std::vector<uint8_t>& image,
                                             const std::array<uint8_t, 256>* poolMap = nullptr);

}  // namespace lexinor::test
