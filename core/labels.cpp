#include "core/labels.h"

#include "core/byte_order.h"

using common::ByteReader;

namespace lexinor {

std::optional<std::string_view> LabelNameAt(std::span<const uint8_t> labels,
                                            const LanguagePositions& positions, uint32_t i) {
    ByteReader reader(labels);
    const uint64_t field = positions.tablePos + uint64_t{kLanguageEntrySize} * i + 4;
    const auto offset = reader.U32(field);
    if (!offset) {
        return std::nullopt;
    }
    // A label that starts outside the bytes has no byte to show, not even its zero: the row
    // keeps its hash rather than showing an empty name that Labels.bin never held.
    // Positions are 32-bit: an offset past 2^32 wraps round to the start of the file.
    const uint64_t start = static_cast<uint32_t>(positions.poolPos + *offset);
    if (!reader.Contains(start, 1)) {
        return std::nullopt;
    }
    return TextAt(labels, start, kMaxLabelLength);
}

}  // namespace lexinor
