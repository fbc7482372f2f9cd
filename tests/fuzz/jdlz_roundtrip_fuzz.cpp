// Compress then expand: our compressor's archives expand to the input, byte for byte.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "installer/jdlz.h"
#include "tools/jdlz/jdlz_compress.h"

// Empty input must compress to an empty archive, and the run ends there. Any other archive must
// report the input's exact size before it is expanded into a buffer of that size, and a wrong size
// or byte aborts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> input(data, size);
    const std::vector<uint8_t> archive = carsetta::CompressJdlz(input);
    if (size == 0) {
        if (!archive.empty()) {
            std::abort();
        }
        return 0;
    }
    if (carsetta::JdlzExpandedSize(archive) != size) {
        std::abort();
    }
    std::vector<uint8_t> output(size);
    if (carsetta::ExpandJdlz(archive, output) != size ||
        !std::equal(output.begin(), output.end(), input.begin())) {
        std::abort();
    }
    return 0;
}
