#pragma once
// Files far larger than the disk space they take: the given first bytes, then a hole up to the
// given size. For the bounds that refuse files by their length.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/unit/test_files.h"

namespace lexinor::test {

inline constexpr uint64_t kTwoGiB = uint64_t{1} << 31;

inline void WriteSparseFile(const std::string& path, const std::vector<uint8_t>& head,
                            uint64_t size) {
    WriteBytes(path, head);
    std::filesystem::resize_file(path, size);
}

}  // namespace lexinor::test
