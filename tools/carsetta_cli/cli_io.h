#pragma once
// carsetta-cli's input and output: files or "-" for the standard streams, results on standard
// output, complaints on standard error, each naming the file and the system's reason.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tools/cli_common/exit_codes.h"
#include "tools/cli_common/output.h"
#include "tools/cli_common/streams.h"

namespace carsetta::cli {

using common::cli::Complain;
using common::cli::IsStandardStream;
using common::cli::kExitFailed;
using common::cli::kExitOk;
using common::cli::kExitUsage;
using common::cli::Say;

// Reads a whole file (or standard input for "-") of at most maxSize bytes; the size is known
// before anything is allocated. On failure, error says which file and why.
[[nodiscard]] bool ReadInput(const std::string& path, std::size_t maxSize,
                             std::vector<uint8_t>& bytes, std::string& error);

// Writes a whole file the safe way (or standard output for "-"). On failure, error says which
// file and why.
[[nodiscard]] bool WriteOutput(const std::string& path, std::span<const uint8_t> bytes,
                               std::string& error);

}  // namespace carsetta::cli
