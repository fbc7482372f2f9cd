// carsetta-cli: Carsetta's installation, its undo, and the game's car table and file formats
// from the command line, through the same core as the program.
#include <CLI/CLI.hpp>

#include <clocale>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "lexinor_version.h"
#include "tools/carsetta_cli/cli_io.h"
#include "tools/carsetta_cli/commands.h"
#include "tools/cli_common/command_line.h"

int main(int argc, char** argv) {
    using namespace carsetta::cli;
    common::cli::SetProgramName("carsetta-cli");
    // Paths and texts in the user's code page, as Carsetta.exe reads them.
    std::setlocale(LC_ALL, "");
    CLI::App app{"Carsetta's car installer and the game's car data, for mod authors and scripts.",
                 "carsetta-cli"};
    common::cli::SetUpProgram(app, "usage: carsetta-cli COMMAND ARGUMENTS",
                              std::string("carsetta-cli ") + LEXINOR_VERSION_STRING,
                              "this text; COMMAND --help for one command");
    app.require_subcommand(1);
    app.footer(std::string(kStreamsNote) +
               "\nExit codes: 0 done, 1 failed, 2 bad usage; check gives 1 when install would "
               "not write the record. \"carsetta-cli COMMAND -h\" tells more about each command.");
    int exitCode = kExitOk;
    AddCommands(app, exitCode);
    common::cli::AddHelpCommand(app);
    try {
        if (const std::optional<int> ended = common::cli::ParseCommandLine(app, argc, argv)) {
            return *ended;
        }
    } catch (const std::exception& e) {
        Complain(e.what());
        return kExitFailed;
    } catch (...) {
        Complain("failed");
        return kExitFailed;
    }
    return exitCode;
}
