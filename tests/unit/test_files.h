#pragma once
// Small helpers for tests that touch the file system.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/replace_file.h"

namespace lexinor::test {

// A fresh folder under the system's temporary folder (or under base), removed with its contents
// at the end.
class TempDir {
public:
    TempDir();
    explicit TempDir(const std::filesystem::path& base);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The path of a file in this folder, as the programs take paths.
    [[nodiscard]] std::string File(const std::string& name) const;
    [[nodiscard]] const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
[[nodiscard]] std::vector<uint8_t> ReadBytes(const std::string& path);
[[nodiscard]] bool Exists(const std::string& path);
void SetReadOnly(const std::string& path, bool readOnly);

std::vector<uint8_t> Bytes(const std::string& text);

#ifndef _WIN32
// Runs body in a child process; true when it returned true there within the time limit. A
// child that hangs is killed.
bool RunsWithin(std::chrono::seconds limit, const std::function<bool()>& body);

// Runs body in a child process that is ended at a moment chosen from seed: by SIGKILL after a
// delay below maxDelay, or, for odd seeds, by a file size limit below maxFileSize, which kills
// it at the write that crosses the limit.
void KillAtRandomMoment(uint32_t seed, std::chrono::microseconds maxDelay, uint64_t maxFileSize,
                        const std::function<void()>& body);

// Kill loops run their planned rounds, then (at most kExtraKillRounds more) until both the old and
// the new outcome were seen: on a loaded machine the child can run far slower than the timed run.
inline constexpr uint32_t kExtraKillRounds = 64;
[[nodiscard]] bool MoreKillRounds(uint32_t round, uint32_t planned, int oldSeen, int newSeen);
// The delay bound of a round: base for the planned rounds, then doubling every four rounds.
[[nodiscard]] std::chrono::microseconds KillWindow(std::chrono::microseconds base, uint32_t round,
                                                   uint32_t planned);
#endif

// Makes one step of every replace fail, or fixes the temporary names, until it goes out of scope.
class ReplaceSeamGuard {
public:
    ReplaceSeamGuard() = default;
    ~ReplaceSeamGuard() { common::ReplaceSeamForTesting() = {}; }
    ReplaceSeamGuard(const ReplaceSeamGuard&) = delete;
    ReplaceSeamGuard& operator=(const ReplaceSeamGuard&) = delete;

    // The step fails with this system error code, from its (skip + 1)-th run on.
    void FailAt(common::ReplaceStep step, int error, int skip = 0);
    // Temporary names from the tokens first, first + 1, ...
    void TokensFrom(uint32_t first);
};

}  // namespace lexinor::test
