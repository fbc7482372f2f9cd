#include "core/labels.h"

#include <algorithm>

#include "core/byte_order.h"
#include "core/language_diff.h"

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

std::vector<uint32_t> LabelStartsByHash(std::span<const uint8_t> labels,
                                        const LanguageFileView& document) {
    const uint32_t entries = document.EntryCount();
    std::vector<uint32_t> starts(entries, kNoLabel);
    ByteReader reader(labels);
    const LanguageFileHeader header = ReadLanguageHeader(labels);
    const LanguagePositions positions = PositionsOf(header);
    // Only the entries whose fields lie inside the bytes: a count in the header never asks for
    // more room than the file holds.
    const uint64_t fit = positions.tablePos < labels.size()
                             ? (labels.size() - positions.tablePos) / kLanguageEntrySize
                             : 0;
    const uint64_t count = std::min<uint64_t>(header.entryCount, fit);
    const auto labelAt = [&](uint32_t i) -> uint32_t {
        const uint64_t field = positions.tablePos + uint64_t{kLanguageEntrySize} * i + 4;
        // As by position: a label that starts outside the bytes leaves the hash.
        const auto start = static_cast<uint32_t>(positions.poolPos + *reader.U32(field));
        return start != kNoLabel && reader.Contains(start, 1) ? start : kNoLabel;
    };
    // The usual case, a Labels.bin of this very version: the same hashes in the same order
    // pair each entry with the label at its own position, without sorting a million keys.
    bool sameOrder = count == entries;
    for (uint32_t i = 0; sameOrder && i < entries; ++i) {
        sameOrder = *reader.U32(positions.tablePos + uint64_t{kLanguageEntrySize} * i) ==
                    document.Entry(i).hash;
    }
    if (sameOrder) {
        for (uint32_t j = 0; j < entries; ++j) {
            starts[j] = labelAt(j);
        }
        return starts;
    }
    struct Keyed {
        uint32_t hash;
        uint32_t index;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(static_cast<std::size_t>(count));
    for (uint32_t i = 0; i < count; ++i) {
        keyed.push_back({*reader.U32(positions.tablePos + uint64_t{kLanguageEntrySize} * i), i});
    }
    // By hash, and within a hash in file order, so the k-th label of a hash is found at once.
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        return a.hash != b.hash ? a.hash < b.hash : a.index < b.index;
    });
    const std::vector<uint32_t> occurrences = OccurrencesOf(document);
    for (uint32_t j = 0; j < entries; ++j) {
        const uint32_t hash = document.Entry(j).hash;
        const auto first = std::lower_bound(keyed.begin(), keyed.end(), hash,
                                            [](const Keyed& k, uint32_t h) { return k.hash < h; });
        const auto k = static_cast<std::ptrdiff_t>(occurrences[j]);
        if (keyed.end() - first <= k || first[k].hash != hash) {
            continue;
        }
        starts[j] = labelAt(first[k].index);
    }
    return starts;
}

uint32_t LabelsNamed(std::span<const uint32_t> starts) {
    return static_cast<uint32_t>(std::count_if(starts.begin(), starts.end(),
                                               [](uint32_t start) { return start != kNoLabel; }));
}

}  // namespace lexinor
