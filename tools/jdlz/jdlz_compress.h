#pragma once
// A JDLZ compressor: greedy matches, with one byte of lookahead, found through a hash chain over
// the 2064-byte window. Its archives always expand back to the input, byte for byte, with
// ExpandJdlz.

#include <cstdint>
#include <span>
#include <vector>

namespace carsetta {

// A whole archive, header included. Empty input gives no archive (an empty vector), since an
// archive of 0 bytes is refused on expansion; so does input of 2 GiB or more, which no archive
// may expand to.
[[nodiscard]] std::vector<uint8_t> CompressJdlz(std::span<const uint8_t> input);

}  // namespace carsetta
