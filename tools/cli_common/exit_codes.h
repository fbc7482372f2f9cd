#pragma once
// What both command-line tools answer with: their exit codes.

namespace common::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;  // bad usage; diff's "different" is kExitFailed

}  // namespace common::cli
