/*
 * Defines the program's subcommands in one constant table and registers them with the CLI11
 * parser. AddCommands walks the table, creates a subcommand for each entry, attaches its exit code
 * text and the note on streams, and lets the entry's setUp function add the rest. Nothing is
 * executed here: commands run later from their callbacks, which report through the shared
 * exitCode.
 */
#include "tools/carsetta_cli/commands.h"

#include "tools/cli_common/command_line.h"

namespace carsetta::cli {
namespace {

// An entry needs all four fields, since setUp is called without a null test. The exit code texts
// are plain help text with no tie to the values a command returns, so both have to be changed
// together.
constexpr Command kCommands[] = {
    {"install",
     "Install CARFILE (.u1car) into GAMEDIR/GLOBAL/GlobalB.lzc as Carsetta does, expanding the "
     "data file first when it is compressed",
     "0 installed, 1 not installed (refused or failed), 2 bad usage; with --dry-run those of check",
     &SetUpInstall},
    {"check",
     "What install would do, writing nothing: the slot, the identity texts of the file and of "
     "the record in the slot, and whether they match (exit 0 when install would write the "
     "record)",
     "0 install would write the record (or the slot holds it already), 1 it would not, or the "
     "check failed, 2 bad usage",
     &SetUpCheck},
    {"restore",
     "Put back the record from before the last install of SLOT (without SLOT: of every slot the "
     "journal names), or the stock record with --stock. A slot changed since the install is "
     "left alone unless --force",
     "0 restored or already in place (with --dry-run: would be), 1 nothing restored, 2 bad usage",
     &SetUpRestore},
    {"list",
     "Every slot whose record lies within the data: slot, offset, the texts at 0, 64, 96 and "
     "192, and \"changed\" (or \"stock\") for the slots the journal names. Nothing is written; "
     "compressed data are expanded in memory",
     "0 listed, 1 the data cannot be read or hold no car table, or the journal cannot be read (the "
     "slots are listed unmarked), 2 bad usage",
     &SetUpList},
    {"extract",
     "The record of SLOT as a .u1car for that slot (install of it changes nothing), or as its "
     "3216 bytes with --raw",
     "0 done, 1 failed, 2 bad usage", &SetUpExtract},
    {"expand",
     "Expand a JDLZ file in place as Carsetta does; prints the result's number and name (0 "
     "Done, 3 NotJdlz: already expanded, others failed)",
     "0 expanded, or not compressed, 1 not expanded, 2 bad usage (- for FILE included)",
     &SetUpExpand},
    {"pack", "Make a .u1car for SLOT from a 3216-byte car record", "0 done, 1 failed, 2 bad usage",
     &SetUpPack},
    {"unpack",
     "Write the car record of a .u1car; prints its slot, the slot's offset and the texts at 0, "
     "64, 96 and 192 (not when OUT is -)",
     "0 done, 1 failed, 2 bad usage", &SetUpUnpack},
    {"compress", "Write IN as a whole JDLZ archive", "0 done, 1 failed, 2 bad usage",
     &SetUpCompress},
    {"decompress", "Expand a whole JDLZ archive", "0 done, 1 failed, 2 bad usage",
     &SetUpDecompress},
};

}  // namespace

// The span points at the constant table, so it stays valid for the whole run and its length
// follows the entries.
std::span<const Command> Commands() {
    return kCommands;
}

// OnRun's callbacks keep a reference to exitCode and run during parsing, after this function has
// returned, so the variable must outlive the parse.
void AddCommands(CLI::App& app, int& exitCode) {
    for (const Command& command : kCommands) {
        // The app owns the subcommand it returns, so the reference stays good as long as app does.
        CLI::App& sub = *app.add_subcommand(command.name, command.summary);
        common::cli::SetExitCodes(sub, command.exitCodes, kStreamsNote);
        command.setUp(sub, exitCode);
    }
}

}  // namespace carsetta::cli
