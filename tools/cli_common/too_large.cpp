#include "tools/cli_common/too_large.h"

#include "tools/cli_common/exit_codes.h"

namespace common::cli {

std::string TooLargeForMemory(const std::string& path) {
    return (IsStandardStream(path) ? std::string("standard input") : path) + ": " +
           kTooLargeForMemory;
}

}  // namespace common::cli
