#pragma once
// Labels.bin: a file in the language file layout whose entry i holds the label name of
// entry i of the open document. It is read at the open document's positions, never with its
// own header, and matched to entries by position.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/language_file.h"

namespace lexinor {

inline constexpr std::size_t kMaxLabelLength = 255;

// One element per entry of the document: the label name (cut after 255 bytes), or nullopt
// where Labels.bin is too short to hold that entry's label, so the row keeps its hash.
[[nodiscard]] std::vector<std::optional<std::string>> ReadLabelNames(
    std::span<const uint8_t> labels, const LanguagePositions& positions, uint32_t entryCount);

}  // namespace lexinor
