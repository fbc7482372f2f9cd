#pragma once
// What both command-line tools answer with: their exit codes, and the name that stands for a
// standard stream.

#include <string>

namespace common::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;  // bad usage; diff's "different" is kExitFailed

// The name "-" stands for standard input or standard output.
[[nodiscard]] inline bool IsStandardStream(const std::string& path) {
    return path == "-";
}

}  // namespace common::cli
