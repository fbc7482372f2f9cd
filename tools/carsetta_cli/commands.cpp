#include "tools/carsetta_cli/commands.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/file_functions.h"
#include "installer/car_config.h"
#include "installer/expand_file.h"
#include "installer/installer.h"
#include "installer/jdlz.h"
#include "tools/carsetta_cli/cli_io.h"
#include "tools/jdlz/car_config_pack.h"
#include "tools/jdlz/jdlz_compress.h"

namespace lexinor::cli {
namespace {

// Far beyond any car file: a record's payload is a few kilobytes.
constexpr std::size_t kMaxCarFileSize = 16u << 20;
// Whole archives and data files; their expansion is bounded by their header.
constexpr std::size_t kMaxArchiveSize = 1u << 30;

// Message boxes become lines: errors on standard error, the rest on standard output.
class PrintedMessages : public Messages {
public:
    void ShowMessage(const std::string& text) override {
        std::string line;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                continue;
            }
            line += text[i];
        }
        if (line.rfind("ERROR: ", 0) == 0) {
            std::fflush(stdout);
            std::fprintf(stderr, "%s\n", line.c_str());
        } else {
            Say(line);
        }
    }
    bool AskYesNo(WindowHandle, const std::string&) override { return false; }
};

int Failed(const std::string& why) {
    Complain(why);
    return kExitFailed;
}

int Write(const std::string& path, std::span<const uint8_t> bytes) {
    std::string error;
    return WriteOutput(path, bytes, error) ? kExitOk : Failed(error);
}

struct InstallArgs {
    std::string gameDir, carFile;
};

int Install(const InstallArgs& a) {
    PrintedMessages messages;
    const CarReader readCar = [&](CarRecord& record) -> uint32_t {
        std::vector<uint8_t> file;
        std::string error;
        if (!ReadInput(a.carFile, kMaxCarFileSize, file, error)) {
            messages.ShowMessage("ERROR: Failed to open file: " + a.carFile);
            Complain(error);
            return 0;
        }
        return ReadCarConfigBytes(a.carFile, file, messages, record);
    };
    return InstallIntoFolder(a.gameDir + kPathSeparator, readCar, messages) ? kExitOk : kExitFailed;
}

struct FileArgs {
    std::string file;
};

int Expand(const FileArgs& a) {
    const ExpandFileResult result = ExpandArchiveFile(a.file);
    const int number = static_cast<int>(result);
    Say(std::to_string(number) + " " + std::string(ExpandFileResultName(result)));
    if (result == ExpandFileResult::Done || result == ExpandFileResult::NotJdlz) {
        return kExitOk;
    }
    return Failed(a.file + ": not expanded (" + std::string(ExpandFileResultName(result)) + ")");
}

struct PackArgs {
    std::string record, out;
    uint32_t slot = 0;
};

int Pack(const PackArgs& a) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadInput(a.record, kMaxCarFileSize, bytes, error)) {
        return Failed(error);
    }
    if (bytes.size() != CarRecordSize) {
        return Failed(a.record + ": " + std::to_string(bytes.size()) + " bytes, not the " +
                      std::to_string(CarRecordSize) + " of a car record");
    }
    CarRecord record;
    std::copy(bytes.begin(), bytes.end(), record.bytes.begin());
    return Write(a.out, PackCarConfig(record, a.slot));
}

struct InOutArgs {
    std::string in, out;
};

int Unpack(const InOutArgs& a) {
    PrintedMessages messages;
    std::vector<uint8_t> file;
    std::string error;
    if (!ReadInput(a.in, kMaxCarFileSize, file, error)) {
        return Failed(error);
    }
    CarRecord record;
    uint32_t slot = 0;
    const uint32_t offset = ReadCarConfigBytes(a.in, file, messages, record, &slot);
    if (offset == 0) {
        return kExitFailed;
    }
    if (const int written = Write(a.out, record.bytes); written != kExitOk) {
        return written;
    }
    // With the record on standard output, the bytes are the whole result.
    if (IsStandardStream(a.out)) {
        return kExitOk;
    }
    Say("slot: " + std::to_string(slot));
    Say(offset == UINT32_MAX ? std::string("offset: beyond 32 bits")
                             : "offset: " + std::to_string(offset));
    Say("text 0: " + record.Text(kCarCodeText));
    Say("text 64: " + record.Text(kCarIdentityText1));
    Say("text 96: " + record.Text(kCarIdentityText2));
    Say("text 192: " + record.Text(kCarNameText));
    return kExitOk;
}

int Compress(const InOutArgs& a) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadInput(a.in, kMaxArchiveSize, bytes, error)) {
        return Failed(error);
    }
    if (bytes.empty()) {
        return Failed(a.in + ": empty; a JDLZ archive cannot hold 0 bytes");
    }
    const std::vector<uint8_t> archive = CompressJdlz(bytes);
    if (archive.empty()) {
        return Failed(a.in + ": too large for a JDLZ archive");
    }
    return Write(a.out, archive);
}

int Decompress(const InOutArgs& a) {
    std::vector<uint8_t> archive;
    std::string error;
    if (!ReadInput(a.in, kMaxArchiveSize, archive, error)) {
        return Failed(error);
    }
    const uint32_t size = JdlzExpandedSize(archive);
    std::vector<uint8_t> expanded(size);
    if (size == 0 || ExpandJdlz(archive, expanded) == 0) {
        return Failed(a.in + ": no JDLZ archive that can be expanded");
    }
    return Write(a.out, expanded);
}

// Runs body with its arguments when the subcommand is chosen.
template <typename Args>
void OnRun(CLI::App* command, int& exitCode, std::shared_ptr<Args> args, int (*body)(const Args&)) {
    command->callback([&exitCode, args, body] { exitCode = body(*args); });
}

}  // namespace

void AddCommands(CLI::App& app, int& exitCode) {
    {
        auto a = std::make_shared<InstallArgs>();
        auto* c = app.add_subcommand(
            "install",
            "Install CARFILE (.u1car) into GAMEDIR/GLOBAL/GlobalB.lzc as Carsetta "
            "does, expanding the data file first when it is compressed");
        c->add_option("GAMEDIR", a->gameDir, "the game's folder")->required();
        c->add_option("CARFILE", a->carFile, "the .u1car file, or - for standard input")
            ->required();
        OnRun(c, exitCode, a, &Install);
    }
    {
        auto a = std::make_shared<FileArgs>();
        auto* c = app.add_subcommand(
            "expand",
            "Expand a JDLZ file in place as Carsetta does; prints the result's number "
            "and name (0 Done, 3 NotJdlz: already expanded, others failed)");
        c->add_option("FILE", a->file, "the file to expand in place")->required();
        OnRun(c, exitCode, a, &Expand);
    }
    {
        auto a = std::make_shared<PackArgs>();
        auto* c = app.add_subcommand("pack", "Make a .u1car for SLOT from a 3216-byte car record");
        c->add_option("RECORD", a->record, "the car record, or - for standard input")->required();
        c->add_option("SLOT", a->slot, "the car table slot")->required();
        c->add_option("OUT", a->out, "the .u1car to write, or - for standard output")->required();
        OnRun(c, exitCode, a, &Pack);
    }
    {
        auto a = std::make_shared<InOutArgs>();
        auto* c = app.add_subcommand(
            "unpack",
            "Write the car record of a .u1car; prints its slot, the slot's offset and "
            "the texts at 0, 64, 96 and 192 (not when OUT is -)");
        c->add_option("CARFILE", a->in, "the .u1car, or - for standard input")->required();
        c->add_option("OUT", a->out, "the record to write, or - for standard output")->required();
        OnRun(c, exitCode, a, &Unpack);
    }
    {
        auto a = std::make_shared<InOutArgs>();
        auto* c = app.add_subcommand("compress", "Write IN as a whole JDLZ archive");
        c->add_option("IN", a->in, "the bytes to compress, or - for standard input")->required();
        c->add_option("OUT", a->out, "the archive to write, or - for standard output")->required();
        OnRun(c, exitCode, a, &Compress);
    }
    {
        auto a = std::make_shared<InOutArgs>();
        auto* c = app.add_subcommand("decompress", "Expand a whole JDLZ archive");
        c->add_option("IN", a->in, "the archive, or - for standard input")->required();
        c->add_option("OUT", a->out, "the bytes to write, or - for standard output")->required();
        OnRun(c, exitCode, a, &Decompress);
    }
}

}  // namespace lexinor::cli
