#pragma once
// carsetta-cli's input and output: files or "-" for the standard streams, results on standard
// output, complaints on standard error, each naming the file and the system's reason.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tools/cli_common/exit_codes.h"

namespace carsetta::cli {

using common::cli::IsStandardStream;
using common::cli::kExitFailed;
using common::cli::kExitOk;
using common::cli::kExitUsage;

// A line on standard output.
void Say(const std::string& line);
// A line on standard error, after the program's name.
void Complain(const std::string& line);

// Reads a whole file (or standard input for "-") of at most maxSize bytes; the size is known
// before anything is allocated. On failure, error says which file and why.
[[nodiscard]] bool ReadInput(const std::string& path, std::size_t maxSize,
                             std::vector<uint8_t>& bytes, std::string& error);

// Writes a whole file the safe way (or standard output for "-"). On failure, error says which
// file and why.
[[nodiscard]] bool WriteOutput(const std::string& path, std::span<const uint8_t> bytes,
                               std::string& error);

}  // namespace carsetta::cli
