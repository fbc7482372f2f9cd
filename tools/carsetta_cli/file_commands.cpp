// expand, pack, unpack, compress and decompress: the game's file formats, one file at a time.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "installer/car_config.h"
#include "installer/expand_file.h"
#include "installer/jdlz.h"
#include "platform/update_lock.h"
#include "tools/carsetta_cli/command_support.h"
#include "tools/carsetta_cli/commands.h"
#include "tools/jdlz/car_config_pack.h"
#include "tools/jdlz/jdlz_compress.h"

namespace carsetta::cli {
namespace {

struct FileArgs {
    std::string file;
    bool dryRun = false;
};

// A real run changes the file on disk through ExpandArchiveFile under the update lock. A dry run
// takes no lock and only expands in memory through LoadData to learn the size.
int Expand(const FileArgs& a) {
    // OnRun catches only FileTooLarge, so this exception leaves the callback and reaches the
    // parser's error handling. Returning kExitFailed instead would lose the usage text and the
    // exit code for bad usage.
    if (IsStandardStream(a.file)) {
        // A usage error, reported with expand's usage like the parser's own.
        throw CLI::ValidationError(
            std::string("expand works in place on a file; \"decompress - -\" expands a stream"));
    }
    if (a.dryRun) {
        DataImage image;
        // Without the third argument, a compressed file that cannot be expanded is a failure here,
        // not data taken as it is.
        if (!LoadData(a.file, image)) {
            return kExitFailed;
        }
        Say(a.file + (image.compressed
                          ? ": would expand to " + std::to_string(image.bytes.size()) + " bytes"
                          : ": not compressed, would stay as it is"));
        return kExitOk;
    }
    // Must stay a named local: it then lives until the function returns, past the expansion. A
    // temporary would be gone before ExpandArchiveFile starts.
    const common::UpdateLock lock = common::LockForUpdate(a.file);
    if (!lock.ok()) {
        return Failed(LockProblem(lock, a.file));
    }
    bool noRoom = false;
    const ExpandFileResult result = ExpandArchiveFile(a.file, &noRoom);
    const int number = static_cast<int>(result);
    // Printed for failures too, ahead of the error line. The number is the enumerator's value, so
    // reordering ExpandFileResult changes this output.
    Say(std::to_string(number) + " " + std::string(ExpandFileResultName(result)));
    // NotJdlz counts as success because there was nothing to expand; the dry run also gives
    // kExitOk for such a file.
    if (result == ExpandFileResult::Done || result == ExpandFileResult::NotJdlz) {
        return kExitOk;
    }
    // Tested before the general message, so that a shortage of memory is named as such and not
    // only by its result name.
    if (noRoom) {
        return Failed(common::cli::TooLargeForMemory(a.file));
    }
    return Failed(a.file + ": not expanded (" + std::string(ExpandFileResultName(result)) + ")");
}

struct PackArgs {
    std::string record, out;
    // Taken as given: Pack reads no game data, so it has no car table to compare the slot with.
    uint32_t slot = 0;
    bool dryRun = false;
};

int Pack(const PackArgs& a) {
    if (OutputLandsOnInput(a.out, {a.record})) {
        return kExitFailed;
    }
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadInput(a.record, kMaxCarFileSize, bytes, error)) {
        return Failed(error);
    }
    // The copy below writes as many bytes as were read, with no limit of its own. More than
    // CarRecordSize would run past the record, and fewer would leave its end without data from the
    // file.
    if (bytes.size() != CarRecordSize) {
        return Failed(a.record + ": " + std::to_string(bytes.size()) + " bytes, not the " +
                      std::to_string(CarRecordSize) + " of a car record");
    }
    CarRecord record;
    std::copy(bytes.begin(), bytes.end(), record.bytes.begin());
    return Write(a.out, PackCarConfig(record, a.slot), a.dryRun);
}

struct InOutArgs {
    std::string in, out;
    bool dryRun = false;
};

int Unpack(const InOutArgs& a) {
    if (OutputLandsOnInput(a.out, {a.in})) {
        return kExitFailed;
    }
    std::vector<uint8_t> file;
    std::string error;
    if (!ReadInput(a.in, kMaxCarFileSize, file, error)) {
        return Failed(error);
    }
    CarRecord record;
    uint32_t slot = 0;
    if (!DecodeCarFile(a.in, file, record, slot)) {
        return kExitFailed;
    }
    const uint32_t offset = CarSlotOffset(slot);
    // Written before anything is said about the slot, so a failed write ends with its own exit
    // code and no description. A successful dry run goes on to the description.
    if (const int written = Write(a.out, record.bytes, a.dryRun); written != kExitOk) {
        return written;
    }
    // With the record on standard output, the bytes are the whole result.
    if (IsStandardStream(a.out)) {
        return kExitOk;
    }
    Say("slot: " + std::to_string(slot));
    // UINT32_MAX marks an offset that does not fit, so it is put in words and not printed as
    // 4294967295.
    Say(offset == UINT32_MAX ? std::string("offset: beyond 32 bits")
                             : "offset: " + std::to_string(offset));
    Say("text 0: " + record.Text(kCarCodeText));
    Say("text 64: " + record.Text(kCarIdentityText1));
    Say("text 96: " + record.Text(kCarIdentityText2));
    Say("text 192: " + record.Text(kCarNameText));
    return kExitOk;
}

int Compress(const InOutArgs& a) {
    if (OutputLandsOnInput(a.out, {a.in})) {
        return kExitFailed;
    }
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadInput(a.in, kMaxArchiveSize, bytes, error)) {
        return Failed(error);
    }
    // Refused before compressing, which leaves one meaning for an empty result from CompressJdlz
    // below: too large.
    if (bytes.empty()) {
        return Failed(a.in + ": empty; a JDLZ archive cannot hold 0 bytes");
    }
    const std::vector<uint8_t> archive = CompressJdlz(bytes);
    if (archive.empty()) {
        return Failed(a.in + ": too large for a JDLZ archive");
    }
    return Write(a.out, archive, a.dryRun);
}

int Decompress(const InOutArgs& a) {
    if (OutputLandsOnInput(a.out, {a.in})) {
        return kExitFailed;
    }
    std::vector<uint8_t> archive;
    std::string error;
    if (!ReadInput(a.in, kMaxArchiveSize, archive, error)) {
        return Failed(error);
    }
    const uint32_t size = JdlzExpandedSize(archive);
    std::vector<uint8_t> expanded(size);
    // A size of 0 ends the test before ExpandJdlz is called; otherwise the buffer already has the
    // size that JdlzExpandedSize gave.
    if (size == 0 || ExpandJdlz(archive, expanded) == 0) {
        return Failed(a.in + ": no JDLZ archive that can be expanded");
    }
    return Write(a.out, expanded, a.dryRun);
}

struct Named {
    const char* name;
    const char* help;
};

// A command IN OUT [--dry-run], each file - for a standard stream.
void SetUpInOut(CLI::App& c, int& exitCode, Named in, const std::string& out,
                int (*body)(const InOutArgs&)) {
    // The options keep references to these fields and are filled during parsing, after this
    // function has returned. The callback's copy of the pointer keeps them alive until the body
    // runs.
    auto a = std::make_shared<InOutArgs>();
    c.add_option(in.name, a->in, std::string(in.help) + ", or - for standard input")->required();
    c.add_option("OUT", a->out, out + " to write, or - for standard output")->required();
    c.add_flag("--dry-run", a->dryRun, "write nothing");
    OnRun(c, exitCode, a, body, &InOutArgs::in);
}

}  // namespace

void SetUpExpand(CLI::App& c, int& exitCode) {
    auto a = std::make_shared<FileArgs>();
    // The help offers no stream here, but the parser still accepts "-"; Expand refuses it.
    c.add_option("FILE", a->file, "the file to expand in place")->required();
    c.add_flag("--dry-run", a->dryRun, "say what would happen, write nothing");
    OnRun(c, exitCode, a, &Expand, &FileArgs::file);
}

void SetUpPack(CLI::App& c, int& exitCode) {
    auto a = std::make_shared<PackArgs>();
    // Positional arguments are filled in the order they are added, so these calls fix the command
    // line as RECORD SLOT OUT.
    c.add_option("RECORD", a->record, "the car record, or - for standard input")->required();
    c.add_option("SLOT", a->slot, "the car table slot")->required();
    c.add_option("OUT", a->out, "the .u1car to write, or - for standard output")->required();
    c.add_flag("--dry-run", a->dryRun, "write nothing");
    OnRun(c, exitCode, a, &Pack, &PackArgs::record);
}

void SetUpUnpack(CLI::App& c, int& exitCode) {
    // With these texts the help reads "the .u1car, or - for standard input" and "the record to
    // write, or - for standard output".
    SetUpInOut(c, exitCode, {"CARFILE", "the .u1car"}, "the record", &Unpack);
}

void SetUpCompress(CLI::App& c, int& exitCode) {
    SetUpInOut(c, exitCode, {"IN", "the bytes to compress"}, "the archive", &Compress);
}

void SetUpDecompress(CLI::App& c, int& exitCode) {
    SetUpInOut(c, exitCode, {"IN", "the archive"}, "the bytes", &Decompress);
}

}  // namespace carsetta::cli
