#pragma once
// The safe replace (ReplaceFileContents, in file_functions.h) is written once, in
// replace_file.cpp, over the primitives of file_primitives.h. Here: its temporary names, the
// removal of stale ones, and the seam through which tests make single steps fail or choose
// the names.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/file_functions.h"
#include "platform/path.h"

namespace common {

// The steps of a replace that can fail, in their order.
enum class ReplaceStep { CreateTemp, Write, Flush, Close, LinkBackup, Replace, MoveBackup };

struct ReplaceSeam {
    // When set and it returns non-zero, that step fails with this system error code. The close
    // still closes, so that a failing close is shown without leaking the handle.
    int (*failStep)(ReplaceStep step) = nullptr;
    // When set, the tokens of the temporary names; otherwise fresh ones per attempt.
    uint32_t (*nextToken)() = nullptr;
};

// Left at its defaults by the programs; tests set and reset it.
[[nodiscard]] ReplaceSeam& ReplaceSeamForTesting();

// The system error code the seam gives for a step, 0 when the step is left alone.
[[nodiscard]] int InjectedReplaceFailure(ReplaceStep step);

// A token for a temporary name: differs between calls and between processes.
[[nodiscard]] uint32_t NextReplaceToken();

// How many names a replace tries before it gives up on creating its temporary file.
inline constexpr int kReplaceTempAttempts = 32;

// A temporary name in target's folder: the target's name followed by "~" and eight hex digits
// of token. It is never longer than the larger of the target path and 259 characters (the
// system's path limit), so it fits wherever the target fits: the name, and if need be the
// digits, are cut for that. Empty when not even "~" and one digit fit.
[[nodiscard]] std::string ReplaceTempPath(const std::string& target, uint32_t token);

// Temporaries of a run that was killed are removed by the next replace of their target once
// they are this old; a younger one may belong to a run still writing.
inline constexpr std::chrono::seconds kStaleTemporaryAge{600};

// Removes the regular files beside target named as its temporaries are (the name, "~" and
// eight hex digits) that were last written more than age ago. Every replace does this first.
void RemoveStaleTemporaries(const std::string& target, std::chrono::seconds age);

// The sink a replace hands its producer: small pieces gathered into writes of
// kReplaceWriteSize bytes, larger ones written as they come. After the first failed write,
// every later piece is dropped.
inline constexpr std::size_t kReplaceWriteSize = std::size_t{1} << 19;
class ReplaceWriteSink final : public ContentSink {
public:
    // Writes all the bytes, or gives false.
    using Write = std::function<bool(const uint8_t* bytes, std::size_t length)>;
    explicit ReplaceWriteSink(Write write) : write_(std::move(write)) {}
    bool Append(std::span<const uint8_t> bytes) override;
    using ContentSink::Append;
    // Writes what is still gathered; false when any write failed.
    [[nodiscard]] bool Finish();

private:
    bool WriteOut(const uint8_t* bytes, std::size_t length);

    Write write_;
    std::vector<uint8_t> gathered_;
    bool failed_ = false;
};

// The result of a replace that stopped at a step, with the system's error code.
[[nodiscard]] inline ReplaceResult ReplaceFailure(ReplaceStatus status, int systemError) {
    ReplaceResult result;
    result.status = status;
    result.systemError = systemError;
    return result;
}

}  // namespace common
