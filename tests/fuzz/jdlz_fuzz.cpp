// JDLZ expansion on any bytes with any claimed sizes: the output is sized by the claim (capped)
// and followed by canaries that must survive; an accepted archive expands the same into a
// larger buffer, and every archive that fits the cap expands as a plain byte-by-byte expander
// does it, refusals included.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "installer/jdlz.h"
#include "tests/unit/jdlz_reference.h"

namespace {

constexpr std::size_t kCap = 1 << 20;
constexpr std::size_t kCanaryBytes = 64;
constexpr uint8_t kCanary = 0xA5;

uint32_t ExpandChecked(std::span<const uint8_t> archive, std::size_t outputSize,
                       std::vector<uint8_t>& buffer) {
    buffer.assign(outputSize + kCanaryBytes, kCanary);
    const uint32_t result = carsetta::ExpandJdlz(archive, std::span(buffer.data(), outputSize));
    for (std::size_t i = outputSize; i < buffer.size(); ++i) {
        if (buffer[i] != kCanary) {
            std::abort();
        }
    }
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> archive(data, size);
    const carsetta::JdlzHeader header = carsetta::ReadJdlzHeader(archive);
    const std::size_t claimed = header.uncompressedSize;
    const std::size_t outputSize = std::min(claimed, kCap);
    std::vector<uint8_t> output;
    const uint32_t result = ExpandChecked(archive, outputSize, output);
    if (result != 0 && (result != claimed || result > outputSize ||
                        result != carsetta::JdlzExpandedSize(archive))) {
        std::abort();
    }
    if (claimed <= kCap) {
        const auto expected =
            carsetta::test::ReferenceExpandJdlz(std::vector<uint8_t>(data, data + size));
        if (expected.has_value() != (result != 0) ||
            (expected && !std::equal(expected->begin(), expected->end(), output.begin()))) {
            std::abort();
        }
    }
    if (result != 0) {
        std::vector<uint8_t> larger;
        if (ExpandChecked(archive, outputSize + 17, larger) != result ||
            !std::equal(output.begin(), output.begin() + static_cast<std::ptrdiff_t>(result),
                        larger.begin())) {
            std::abort();
        }
    }
    return 0;
}
