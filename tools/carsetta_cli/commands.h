#pragma once
// The subcommands of carsetta-cli; each callback leaves its exit code in exitCode.

#include <CLI/CLI.hpp>

namespace carsetta::cli {

void AddCommands(CLI::App& app, int& exitCode);

}  // namespace carsetta::cli
