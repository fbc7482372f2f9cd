/*
 * Builds the out-of-memory message for one input, spelling out "-" as standard input.
 */
#include "tools/cli_common/too_large.h"

#include "tools/cli_common/streams.h"

namespace common::cli {

std::string TooLargeForMemory(const std::string& path) {
    return (IsStandardStream(path) ? std::string(kStandardInputName) : path) + ": " +
           kTooLargeForMemory;
}

}  // namespace common::cli
