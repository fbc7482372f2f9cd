#include "tools/carsetta_cli/commands.h"

namespace carsetta::cli {
namespace {

constexpr Command kCommands[] = {
    {"install",
     "Install CARFILE (.u1car) into GAMEDIR/GLOBAL/GlobalB.lzc as Carsetta does, expanding the "
     "data file first when it is compressed",
     &SetUpInstall},
    {"check",
     "What install would do, writing nothing: the slot, the identity texts of the file and of "
     "the record in the slot, and whether they match (exit 0 when install would write the "
     "record)",
     &SetUpCheck},
    {"restore",
     "Put back the record from before the last install of SLOT (without SLOT: of every slot the "
     "journal names), or the stock record with --stock. A slot changed since the install is "
     "left alone unless --force",
     &SetUpRestore},
    {"list",
     "Every slot whose record lies within the data: slot, offset, the texts at 0, 64, 96 and "
     "192, and \"changed\" (or \"stock\") for the slots the journal names. Nothing is written; "
     "compressed data are expanded in memory",
     &SetUpList},
    {"extract",
     "The record of SLOT as a .u1car for that slot (install of it changes nothing), or as its "
     "3216 bytes with --raw",
     &SetUpExtract},
    {"expand",
     "Expand a JDLZ file in place as Carsetta does; prints the result's number and name (0 "
     "Done, 3 NotJdlz: already expanded, others failed)",
     &SetUpExpand},
    {"pack", "Make a .u1car for SLOT from a 3216-byte car record", &SetUpPack},
    {"unpack",
     "Write the car record of a .u1car; prints its slot, the slot's offset and the texts at 0, "
     "64, 96 and 192 (not when OUT is -)",
     &SetUpUnpack},
    {"compress", "Write IN as a whole JDLZ archive", &SetUpCompress},
    {"decompress", "Expand a whole JDLZ archive", &SetUpDecompress},
};

}  // namespace

std::span<const Command> Commands() {
    return kCommands;
}

void AddCommands(CLI::App& app, int& exitCode) {
    for (const Command& command : kCommands) {
        command.setUp(*app.add_subcommand(command.name, command.summary), exitCode);
    }
}

}  // namespace carsetta::cli
