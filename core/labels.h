#pragma once
// Labels.bin: a file in the language file layout whose entry i holds the label name of
// entry i of the open document. It is read at the open document's positions, never with its
// own header, and matched to entries by position.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/language_file.h"

namespace lexinor {

inline constexpr std::size_t kMaxLabelLength = 255;

// Entry i's label name in Labels.bin's bytes (cut after 255 bytes), or nullopt where the bytes
// are too short to hold it, so the row keeps its hash. A view into labels.
[[nodiscard]] std::optional<std::string_view> LabelNameAt(std::span<const uint8_t> labels,
                                                          const LanguagePositions& positions,
                                                          uint32_t i);

}  // namespace lexinor
