#pragma once
// The subcommands of carsetta-cli, one table in the order --help lists them. Each command
// group's file sets up its commands' arguments; their callbacks leave the exit code in
// exitCode.

#include <CLI/CLI.hpp>

#include <span>

namespace carsetta::cli {

struct Command {
    const char* name;
    const char* summary;    // the line --help shows for it
    const char* exitCodes;  // what each exit code it gives means, for its own help
    void (*setUp)(CLI::App& command, int& exitCode);
};

// What the program's help and each command's say of files and streams.
inline constexpr const char* kStreamsNote =
    "Files may be - for standard input or output. Results go to standard output, errors to "
    "standard error.";

// Every command, in the order of --help.
[[nodiscard]] std::span<const Command> Commands();

void AddCommands(CLI::App& app, int& exitCode);

// install_commands.cpp: the install and what it would do.
void SetUpInstall(CLI::App& command, int& exitCode);
void SetUpCheck(CLI::App& command, int& exitCode);
// restore_command.cpp: the undo of installs from the journal.
void SetUpRestore(CLI::App& command, int& exitCode);
// car_table_commands.cpp: the car table of a game folder's data.
void SetUpList(CLI::App& command, int& exitCode);
void SetUpExtract(CLI::App& command, int& exitCode);
// file_commands.cpp: the game's file formats, file by file.
void SetUpExpand(CLI::App& command, int& exitCode);
void SetUpPack(CLI::App& command, int& exitCode);
void SetUpUnpack(CLI::App& command, int& exitCode);
void SetUpCompress(CLI::App& command, int& exitCode);
void SetUpDecompress(CLI::App& command, int& exitCode);

}  // namespace carsetta::cli
