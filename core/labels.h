#pragma once
// Labels.bin: a file in the language file layout whose entry i holds the label name of
// entry i of the open document. The window reads it at the open document's positions, never
// with its own header, and matches it to entries by position; the command-line tools read it
// with its own header and match its labels to entries by hash.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/language_file.h"

namespace lexinor {

inline constexpr std::size_t kMaxLabelLength = 255;

// Entry i's label name in Labels.bin's bytes (cut after 255 bytes), or nullopt where the bytes
// are too short to hold it, so the row keeps its hash. A view into labels.
[[nodiscard]] std::optional<std::string_view> LabelNameAt(std::span<const uint8_t> labels,
                                                          const LanguagePositions& positions,
                                                          uint32_t i);

inline constexpr uint32_t kNoLabel = UINT32_MAX;

// Labels.bin read as a file of its own, with its header and positions: entry j of the document
// is named by the label whose hash is entry j's hash, the k-th entry of a hash by the k-th
// label of that hash, so a Labels.bin left from another version names no entry wrongly. Per
// entry, where its label starts in labels, or kNoLabel where Labels.bin has none for it.
[[nodiscard]] std::vector<uint32_t> LabelStartsByHash(std::span<const uint8_t> labels,
                                                      const LanguageFileView& document);
// How many entries those starts name.
[[nodiscard]] uint32_t LabelsNamed(std::span<const uint32_t> starts);

}  // namespace lexinor
