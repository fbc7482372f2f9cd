// Labels.bin against a document: the first 20 bytes are the document's header, the rest is
// Labels.bin. Every name must be the bytes at its place, never longer than 255 bytes, and
// present only where its entry's offset field and first byte lie inside Labels.bin.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

#include "core/byte_order.h"
#include "core/labels.h"
#include "core/language_file.h"

using common::ByteReader;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> input(data, size);
    const auto headerBytes = input.first(std::min(size, lexinor::kLanguageHeaderSize));
    const auto labels = input.subspan(headerBytes.size());
    const auto header = lexinor::ReadLanguageHeader(headerBytes);
    // An accepted document holds its entry table, so its count is bounded by its size.
    const uint32_t entryCount = header.entryCount & 0x3FFF;
    const auto positions = lexinor::PositionsOf(header);

    common::ByteReader reader(labels);
    for (uint32_t i = 0; i < entryCount; ++i) {
        const auto name = lexinor::LabelNameAt(labels, positions, i);
        const auto offset = reader.U32(positions.tablePos + 8 * uint64_t{i} + 4);
        const uint64_t start = offset ? static_cast<uint32_t>(positions.poolPos + *offset) : 0;
        const bool inside = offset && start < labels.size();
        if (name.has_value() != inside) {
            std::abort();
        }
        if (!inside) {
            continue;
        }
        const auto at = static_cast<std::size_t>(start);
        const std::size_t room = labels.size() - at;
        if (name->size() > lexinor::kMaxLabelLength || name->size() > room ||
            std::memcmp(name->data(), labels.data() + at, name->size()) != 0 ||
            name->find('\0') != std::string::npos) {
            std::abort();
        }
        // Cut only by the limit, the end of the bytes or a zero byte.
        if (name->size() < lexinor::kMaxLabelLength && name->size() < room &&
            labels[at + name->size()] != 0) {
            std::abort();
        }
    }
    return 0;
}
