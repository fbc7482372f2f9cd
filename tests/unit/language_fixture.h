#pragma once
// Builds language file bytes for tests, field by field.

#include <cstdint>
#include <string>
#include <vector>

namespace lexinor::test {

struct LanguageFixture {
    uint32_t chunkId = 0x39000;
    uint32_t version = 16;
    uint32_t tableOffset = 16;
    std::vector<uint8_t> gap = {0, 0, 0, 0};  // bytes between the header and the table
    std::vector<uint32_t> hashes;
    std::vector<std::string> texts;
    std::vector<uint8_t> trailing;  // bytes after the chunk
    // When set, used as chunkSize instead of the chunk's true end.
    int64_t chunkSizeOverride = -1;

    [[nodiscard]] std::vector<uint8_t> Build() const {
        std::vector<uint8_t> out;
        auto put = [&out](uint32_t v) {
            for (int k = 0; k < 4; ++k) {
                out.push_back(static_cast<uint8_t>(v >> (8 * k)));
            }
        };
        std::vector<uint8_t> pool;
        std::vector<uint32_t> offsets;
        for (const auto& t : texts) {
            offsets.push_back(static_cast<uint32_t>(pool.size()));
            pool.insert(pool.end(), t.begin(), t.end());
            pool.push_back(0);
        }
        const auto count = static_cast<uint32_t>(hashes.size());
        const uint32_t chunkEnd =
            static_cast<uint32_t>(20 + gap.size() + 8 * count + pool.size());
        put(chunkId);
        put(chunkSizeOverride >= 0 ? static_cast<uint32_t>(chunkSizeOverride) : chunkEnd);
        put(version);
        put(count);
        put(tableOffset);
        out.insert(out.end(), gap.begin(), gap.end());
        for (uint32_t i = 0; i < count; ++i) {
            put(hashes[i]);
            put(i < offsets.size() ? offsets[i] : 0);
        }
        out.insert(out.end(), pool.begin(), pool.end());
        out.insert(out.end(), trailing.begin(), trailing.end());
        return out;
    }
};

}  // namespace lexinor::test
