#include "platform/replace_file.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>

#include "platform/file_functions.h"
#include "platform/path.h"

namespace common {
namespace {

uint64_t Mix(uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

uint64_t ProcessSeed() {
    uint64_t seed = 0;
    try {
        std::random_device device;
        seed = (uint64_t{device()} << 32) ^ device();
    } catch (...) {
        // No entropy source: the clock and the address below still differ between runs.
    }
    int local = 0;
    return seed ^ reinterpret_cast<uintptr_t>(&local) ^
           static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

}  // namespace

ReplaceSeam& ReplaceSeamForTesting() {
    static ReplaceSeam seam;
    return seam;
}

int InjectedReplaceFailure(ReplaceStep step) {
    const auto& seam = ReplaceSeamForTesting();
    return seam.failStep ? seam.failStep(step) : 0;
}

uint32_t NextReplaceToken() {
    if (const auto& seam = ReplaceSeamForTesting(); seam.nextToken) {
        return seam.nextToken();
    }
    static const uint64_t seed = ProcessSeed();
    static std::atomic<uint64_t> counter{0};
    const auto now =
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return static_cast<uint32_t>(Mix(seed ^ Mix(now + counter.fetch_add(1))));
}

bool ReplaceWriteSink::WriteOut(const uint8_t* bytes, std::size_t length) {
    failed_ = failed_ || (length > 0 && !write_(bytes, length));
    return !failed_;
}

bool ReplaceWriteSink::Append(std::span<const uint8_t> bytes) {
    if (failed_) {
        return false;
    }
    if (gathered_.size() + bytes.size() <= kReplaceWriteSize) {
        if (gathered_.capacity() == 0) {
            gathered_.reserve(kReplaceWriteSize);
        }
        gathered_.insert(gathered_.end(), bytes.begin(), bytes.end());
        return true;
    }
    // What is gathered goes first, so that the order stays; a large piece is not copied.
    const bool ok = WriteOut(gathered_.data(), gathered_.size());
    gathered_.clear();
    if (!ok) {
        return false;
    }
    if (bytes.size() >= kReplaceWriteSize) {
        return WriteOut(bytes.data(), bytes.size());
    }
    gathered_.insert(gathered_.end(), bytes.begin(), bytes.end());
    return true;
}

bool ReplaceWriteSink::Finish() {
    const bool ok = !failed_ && WriteOut(gathered_.data(), gathered_.size());
    gathered_.clear();
    return ok;
}

ReplaceResult ReplaceFileContents(const std::string& path, std::span<const uint8_t> bytes,
                                  const ReplaceOptions& options) {
    return ReplaceFileContents(
        path,
        [bytes](ContentSink& sink) {
            sink.Append(bytes);
            return true;  // a failed write is the replace's to report
        },
        options);
}

std::string ReplaceTempPath(const std::string& target, uint32_t token) {
    constexpr std::size_t kMaxPath = 259;
    static const char kHex[] = "0123456789abcdef";
    std::string digits(8, '0');
    for (int i = 7; i >= 0; --i, token >>= 4) {
        digits[static_cast<std::size_t>(i)] = kHex[token & 0xF];
    }
    const std::string folder = FolderOf(target);
    const std::string name = target.substr(folder.size());
    const std::size_t limit = std::max(kMaxPath, target.size());
    if (folder.size() + 2 > limit) {
        return {};
    }
    const std::size_t room = limit - folder.size();  // for the name, "~" and the digits
    if (room < 1 + digits.size()) {
        return folder + "~" + digits.substr(0, room - 1);
    }
    const std::size_t keep = std::min(name.size(), room - 1 - digits.size());
    return folder + name.substr(0, keep) + "~" + digits;
}

}  // namespace common
