// carsetta-cli: Carsetta's installation, its undo, and the game's car table and file formats
// from the command line, through the same core as the program.
#include <CLI/CLI.hpp>

#include <clocale>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "lexinor_version.h"
#include "tools/carsetta_cli/cli_io.h"
#include "tools/carsetta_cli/commands.h"

int main(int argc, char** argv) {
    using namespace carsetta::cli;
    common::cli::SetProgramName("carsetta-cli");
    // Paths and texts in the user's code page, as Carsetta.exe reads them.
    std::setlocale(LC_ALL, "");
    CLI::App app{"Carsetta's car installer and the game's car data, for mod authors and scripts.",
                 "carsetta-cli"};
    app.set_version_flag("--version", std::string("carsetta-cli ") + LEXINOR_VERSION_STRING);
    app.require_subcommand(1);
    app.footer(
        "Files may be - for standard input or output. Results go to standard output, errors "
        "to standard error.\nExit codes: 0 done, 1 failed, 2 bad usage. \"carsetta-cli COMMAND "
        "-h\" tells more about each command.");
    int exitCode = kExitOk;
    AddCommands(app, exitCode);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e);
        return code == 0 ? kExitOk : kExitUsage;
    } catch (const std::exception& e) {
        Complain(e.what());
        return kExitFailed;
    } catch (...) {
        Complain("failed");
        return kExitFailed;
    }
    return exitCode;
}
