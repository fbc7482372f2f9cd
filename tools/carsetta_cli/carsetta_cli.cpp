// carsetta-cli: Carsetta's installation, expansion and car configuration files from the command
// line, through the same core as the program, with scripted dialogs in place of the windows.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "core/byte_order.h"
#include "core/file_functions.h"
#include "headless/scripted_dialogs.h"
#include "headless/scripted_folder_dialog.h"
#include "installer/car_config.h"
#include "installer/expand_file.h"
#include "installer/installer.h"
#include "installer/jdlz.h"
#include "tools/jdlz/car_config_pack.h"
#include "tools/jdlz/jdlz_compress.h"

namespace lexinor {
namespace {

// Turns the argument list into one call of a command's function, whose return value becomes the
// exit code. Run picks the function by name and exact argument count. install and unpack use core
// code that asks for its paths through dialogs, so they queue the paths as answers before calling
// it. pack, compress and decompress read a whole file into memory, convert it and hand the result
// to WriteOut. Reasons for failure go to standard error through Fail or BadUsage, and main turns
// an exception into exit code 1.
constexpr const char* kUsage =
    "usage: carsetta-cli COMMAND ARGS\n"
    "  install GAMEDIR CARFILE   install CARFILE (.u1car) into GAMEDIR/GLOBAL/GlobalB.lzc as\n"
    "                            Carsetta does; exit 0 when the record was written, 1 otherwise\n"
    "  expand FILE               expand a JDLZ file in place; prints the result's number and\n"
    "                            name and exits with the number (0 Done .. 6 WriteFailed)\n"
    "  pack RECORD SLOT OUT      make a .u1car for SLOT from a 3216-byte car record file\n"
    "  unpack CARFILE OUT        write the car record of a .u1car; prints its slot, the slot's\n"
    "                            offset and the texts at 0, 64, 96 and 192 of the record\n"
    "  compress IN OUT           write IN as a whole JDLZ archive\n"
    "  decompress IN OUT         expand a whole JDLZ archive\n"
    "  --help                    this text\n"
    "Exit codes: 0 done, 1 failed, 2 bad usage (expand: its result number).\n";

constexpr int kFailed = 1;
constexpr int kBadUsage = 2;

// Message boxes become lines on standard output.
class PrintedMessages : public Messages {
public:
    void ShowMessage(const std::string& text) override {
        // Drops the '\r' of each "\r\n" pair and keeps a lone one, so "a\r\nb" prints as the two
        // lines a and b.
        std::string line;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                continue;
            }
            line += text[i];
        }
        std::printf("%s\n", line.c_str());
    }
    // Answers no without showing the question, so a question from the core can't leave a scripted
    // run waiting for input.
    bool AskYesNo(WindowHandle, const std::string&) override { return false; }
};

int BadUsage(const char* why) {
    std::fprintf(stderr, "carsetta-cli: %s\n%s", why, kUsage);
    return kBadUsage;
}

int Fail(const std::string& why) {
    std::fprintf(stderr, "carsetta-cli: %s\n", why.c_str());
    return kFailed;
}

// A negative size is the failure sign of QueryFileSize. An empty file succeeds with an empty
// vector and skips the read. When the read itself fails, bytes keeps its new size, so callers must
// not use it after false.
bool ReadWhole(const std::string& path, std::vector<uint8_t>& bytes) {
    const int32_t size = QueryFileSize(path);
    if (size < 0) {
        return false;
    }
    bytes.assign(static_cast<std::size_t>(size), 0);
    return size == 0 || ReadFileBytes(path, bytes.data(), size, 0) == 0;
}

// The size is tested before it is narrowed: 2147483648 bytes would not fit the int32_t count that
// WriteWholeFile takes.
int WriteOut(const std::string& path, const std::vector<uint8_t>& bytes) {
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX) ||
        WriteWholeFile(path, bytes.data(), static_cast<int32_t>(bytes.size())) != 0) {
        return Fail("cannot write " + path);
    }
    return 0;
}

// Takes decimal digits only, which shuts out the signs and leading spaces strtoull would accept.
// Ten characters are enough for 4294967295 and keep the value far below the 64-bit limit, so
// strtoull can't overflow. 4294967296 passes the length test and is refused by the range test.
// Leading zeros count towards the ten. slot is left alone on failure.
bool ParseSlot(const std::string& text, uint32_t& slot) {
    if (text.empty() || text.size() > 10 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    if (value > UINT32_MAX) {
        return false;
    }
    slot = static_cast<uint32_t>(value);
    return true;
}

// Both answers must be queued before InstallOneCar runs, since it takes the folder and the car
// file from the dialogs.
int Install(const std::string& gameDir, const std::string& carFile) {
    ScriptedFolderDialog folders;
    ScriptedFileDialogs dialogs;
    PrintedMessages messages;
    folders.QueueFolder(gameDir);
    dialogs.QueueAnswer(carFile);
    return InstallOneCar(folders, dialogs, messages) ? 0 : kFailed;
}

// The exit code is the result's own number, so 1 and 2 here don't carry the meaning of kFailed and
// kBadUsage. The line on standard output tells the cases apart, as a usage error prints only to
// standard error.
int Expand(const std::string& file) {
    const ExpandFileResult result = ExpandArchiveFile(file);
    const int number = static_cast<int>(result);
    std::printf("%d %s\n", number, std::string(ExpandFileResultName(result)).c_str());
    return number;
}

// The slot is parsed before the record file is opened, so a bad SLOT gives exit code 2 even when
// the file is missing too.
int Pack(const std::string& recordFile, const std::string& slotText, const std::string& out) {
    uint32_t slot = 0;
    if (!ParseSlot(slotText, slot)) {
        return BadUsage("SLOT must be a number from 0 to 4294967295");
    }
    std::vector<uint8_t> bytes;
    if (!ReadWhole(recordFile, bytes)) {
        return Fail("cannot read " + recordFile);
    }
    // The copy below writes as many bytes as the file holds and has no bound of its own, so the
    // exact size has to be settled here.
    if (bytes.size() != CarRecordSize) {
        return Fail(recordFile + " holds " + std::to_string(bytes.size()) + " bytes, not " +
                    std::to_string(CarRecordSize));
    }
    CarRecord record;
    std::copy(bytes.begin(), bytes.end(), record.bytes.begin());
    return WriteOut(out, PackCarConfig(record, slot));
}

int Unpack(const std::string& carFile, const std::string& out) {
    ScriptedFileDialogs dialogs;
    PrintedMessages messages;
    CarRecord record;
    dialogs.QueueAnswer(carFile);
    const uint32_t offset = ReadCarConfig(dialogs, messages, record);
    // ReadCarConfig uses offset 0 as its failure sign. No reason is added here, and OUT has not
    // been touched yet.
    if (offset == 0) {
        return kFailed;
    }
    // ReadCarConfig returns the slot's offset but not the slot itself, so the first 8 bytes are
    // read again and the slot is taken from bytes 4 to 7.
    uint8_t head[8] = {};
    if (ReadFileBytes(carFile, head, 8, 0) != 0) {
        return Fail("cannot read " + carFile);
    }
    ByteReader reader(head);
    const uint32_t slot = reader.U32Or(4, 0);
    const int written = WriteOut(out, {record.bytes.begin(), record.bytes.end()});
    if (written != 0) {
        return written;
    }
    std::printf("slot: %u\n", slot);
    // UINT32_MAX stands for an offset that does not fit in 32 bits and must not be printed as a
    // number.
    if (offset == UINT32_MAX) {
        std::printf("offset: beyond 32 bits\n");
    } else {
        std::printf("offset: %u\n", offset);
    }
    std::printf("text 0: %s\n", record.Text(kCarCodeText).c_str());
    std::printf("text 64: %s\n", record.Text(kCarIdentityText1).c_str());
    std::printf("text 96: %s\n", record.Text(kCarIdentityText2).c_str());
    std::printf("text 192: %s\n", record.Text(kCarNameText).c_str());
    return 0;
}

int Compress(const std::string& in, const std::string& out) {
    std::vector<uint8_t> bytes;
    if (!ReadWhole(in, bytes)) {
        return Fail("cannot read " + in);
    }
    if (bytes.empty()) {
        return Fail(in + " is empty: a JDLZ archive cannot hold 0 bytes");
    }
    const std::vector<uint8_t> archive = CompressJdlz(bytes);
    // An empty archive is how CompressJdlz reports input it can't take. Empty input was refused
    // above, so the size is the reason left to name.
    if (archive.empty()) {
        return Fail(in + " is too large for a JDLZ archive");
    }
    return WriteOut(out, archive);
}

int Decompress(const std::string& in, const std::string& out) {
    std::vector<uint8_t> archive;
    if (!ReadWhole(in, archive)) {
        return Fail("cannot read " + in);
    }
    const uint32_t size = JdlzExpandedSize(archive);
    if (size == 0) {
        return Fail(in + " is no JDLZ archive that can be expanded");
    }
    // The output buffer gets the size the archive states before anything is expanded. If memory
    // can't hold it, the vector throws and main reports the failure. OUT is written only after
    // ExpandJdlz returns a nonzero count.
    std::vector<uint8_t> expanded(size);
    if (ExpandJdlz(archive, expanded) == 0) {
        return Fail(in + " is no JDLZ archive that can be expanded");
    }
    return WriteOut(out, expanded);
}

// A known command with the wrong number of arguments matches no branch and ends in the usage error
// at the bottom, so the functions called here can rely on their arguments being present.
int Run(const std::vector<std::string>& args) {
    if (args.empty()) {
        return BadUsage("no command");
    }
    const std::string& command = args[0];
    const std::size_t count = args.size() - 1;
    if (command == "--help" && count == 0) {
        std::printf("%s", kUsage);
        return 0;
    }
    if (command == "install" && count == 2) {
        return Install(args[1], args[2]);
    }
    if (command == "expand" && count == 1) {
        return Expand(args[1]);
    }
    if (command == "pack" && count == 3) {
        return Pack(args[1], args[2], args[3]);
    }
    if (command == "unpack" && count == 2) {
        return Unpack(args[1], args[2]);
    }
    if (command == "compress" && count == 2) {
        return Compress(args[1], args[2]);
    }
    if (command == "decompress" && count == 2) {
        return Decompress(args[1], args[2]);
    }
    // The joined string is a temporary that lives until the end of this statement, long enough for
    // BadUsage to print it.
    return BadUsage(("unknown command or wrong number of arguments: " + command).c_str());
}

}  // namespace
}  // namespace lexinor

int main(int argc, char** argv) {
    // Starting at argv + 1 leaves out the program's name, so args[0] is the command.
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        return lexinor::Run(args);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "carsetta-cli: %s\n", e.what());
        return lexinor::kFailed;
    }
}
