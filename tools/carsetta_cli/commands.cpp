#include "tools/carsetta_cli/commands.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/cli_common/tsv_escape.h"
#include "installer/car_config.h"
#include "installer/car_table.h"
#include "installer/expand_file.h"
#include "installer/installer.h"
#include "installer/jdlz.h"
#include "installer/restore.h"
#include "installer/undo_journal.h"
#include "platform/file_functions.h"
#include "platform/file_identity.h"
#include "platform/file_problem.h"
#include "platform/update_lock.h"
#include "tools/carsetta_cli/cli_io.h"
#include "tools/jdlz/car_config_pack.h"
#include "tools/jdlz/jdlz_compress.h"

using common::CanOpenForWriting;
using common::cli::EscapeTsvField;
using common::kPathSeparator;
using common::Messages;
using common::QueryReadProblem;
using common::ReplaceFileContents;
using common::ReplaceResult;
using common::SystemErrorText;
using common::WindowHandle;

namespace carsetta::cli {
namespace {

// Far beyond any car file: a record's payload is a few kilobytes.
constexpr std::size_t kMaxCarFileSize = 16u << 20;
// Whole archives and data files; their expansion is bounded by their header.
constexpr std::size_t kMaxArchiveSize = 1u << 30;

// A message box's text as one line: CR LF becomes the line break of the stream.
std::string AsLine(const std::string& text) {
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            continue;
        }
        line += text[i];
    }
    return line;
}

void SayError(const std::string& line) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", line.c_str());
}

// The messages of reading a car file: each one is a refusal, on standard error.
class RefusalLines : public Messages {
public:
    void ShowMessage(const std::string& text) override { SayError(AsLine(text)); }
    bool AskYesNo(WindowHandle, const std::string&) override { return false; }
};

// The message an install ends with, kept until the install says whether it was done: then
// on standard output, otherwise on standard error.
class OutcomeLines : public Messages {
public:
    void ShowMessage(const std::string& text) override { lines_.push_back(AsLine(text)); }
    bool AskYesNo(WindowHandle, const std::string&) override { return false; }
    void Print(bool done) const {
        for (const std::string& line : lines_) {
            done ? Say(line) : SayError(line);
        }
    }

private:
    std::vector<std::string> lines_;
};

int Failed(const std::string& why) {
    Complain(why);
    return kExitFailed;
}

// Why the update lock of path was not taken.
std::string LockProblem(const common::UpdateLock& lock, const std::string& path) {
    if (lock.status() == common::LockStatus::Held) {
        return path + ": another run is changing it; waited " +
               std::to_string(common::kUpdateLockWait.count() / 1000) + " seconds, changed nothing";
    }
    return lock.path() + ": " +
           (lock.systemError() != 0 ? SystemErrorText(lock.systemError())
                                    : std::string("cannot be made"));
}

// An output that is one of the inputs would be overwritten before (or while) it is read; the
// game's data and journal are never an output. Names compared by the files they lead to.
bool OutputLandsOnInput(const std::string& out, const std::vector<std::string>& inputs) {
    if (IsStandardStream(out)) {
        return false;
    }
    for (const std::string& in : inputs) {
        std::error_code ec1;
        std::error_code ec2;
        const bool sameName = std::filesystem::weakly_canonical(out, ec1) ==
                                  std::filesystem::weakly_canonical(in, ec2) &&
                              !ec1 && !ec2;
        if (!IsStandardStream(in) && (sameName || common::SameFile(out, in))) {
            Complain(out + ": is " + in + ", an input of this command: not written over");
            return true;
        }
    }
    return false;
}

int Write(const std::string& path, std::span<const uint8_t> bytes, bool dryRun) {
    if (dryRun) {
        // Standard output carries the data itself, so the note goes to standard error.
        const std::string note = "would write " + std::to_string(bytes.size()) + " bytes to " +
                                 (IsStandardStream(path) ? "standard output" : path);
        IsStandardStream(path) ? Complain(note) : Say(note);
        return kExitOk;
    }
    std::string error;
    return WriteOutput(path, bytes, error) ? kExitOk : Failed(error);
}

// "Name (CODE)", as the success message names a car.
std::string CarName(const CarRecord& record) {
    return record.Text(kCarNameText) + " (" + record.Text(kCarCodeText) + ")";
}

std::string Quoted(const std::string& text) {
    return "\"" + EscapeTsvField(text) + "\"";
}

std::string IdentityOf(const CarRecord& record) {
    return "text 64 " + Quoted(record.Text(kCarIdentityText1)) + ", text 96 " +
           Quoted(record.Text(kCarIdentityText2)) + ": " + EscapeTsvField(CarName(record));
}

// The system's words for why path cannot be read.
std::string ReadReason(const std::string& path) {
    const int problem = QueryReadProblem(path);
    return problem != 0 ? SystemErrorText(problem) : std::string("cannot be read");
}

std::string DataPathIn(const std::string& gameDir) {
    return DataPathOf(gameDir + kPathSeparator);
}

// Why an install of record (from carFile, for slot) does not go into the data.
std::vector<std::string> ExplainRefusal(const std::string& carFile, uint32_t slot,
                                        const CarRecord& record,
                                        const std::optional<CarRecord>& present) {
    if (!present) {
        return {carFile + " is for slot " + std::to_string(slot) +
                ", whose record does not lie within the data"};
    }
    return {
        carFile + " is meant for another car than the one in slot " + std::to_string(slot) + ":",
        "  the file: " + IdentityOf(record),
        "  slot " + std::to_string(slot) + ":  " + IdentityOf(*present)};
}

// The data of a game folder, or a complaint. With found given, a compressed file that cannot be
// expanded is taken as it is, as an install would read it.
bool LoadData(const std::string& dataPath, DataImage& image, DataLoad* found = nullptr) {
    const DataLoad load = LoadDataImage(dataPath, image);
    if (found != nullptr) {
        *found = load;
    }
    switch (load) {
        case DataLoad::Loaded:
            return true;
        case DataLoad::OpenFailed:
            Complain(dataPath + ": " + ReadReason(dataPath));
            return false;
        case DataLoad::NotExpandable:
            if (found != nullptr) {
                return true;
            }
            Complain(dataPath + ": compressed, and its JDLZ archive cannot be expanded");
            return false;
    }
    return false;
}

// The journal beside a data file; a missing one is empty.
bool LoadJournal(const std::string& journalPath, UndoJournal& journal, bool& present) {
    present = false;
    switch (LoadUndoJournal(journalPath, journal)) {
        case JournalLoad::Loaded:
            present = true;
            return true;
        case JournalLoad::Missing:
            return true;
        case JournalLoad::OpenFailed:
            Complain(journalPath + ": " + ReadReason(journalPath));
            return false;
        case JournalLoad::Damaged:
            Complain(journalPath + ": damaged: it is no undo journal, or its check fails");
            return false;
        case JournalLoad::Link:
            Complain(journalPath + ": a link: the journal is never read or written through one");
            return false;
    }
    return false;
}

struct InstallArgs {
    std::string gameDir, carFile;
    bool dryRun = false;
};

// Reads a car file (or standard input) with the messages Carsetta shows for it.
uint32_t ReadCarFile(const std::string& path, Messages& messages, CarRecord& record,
                     uint32_t& slot) {
    std::vector<uint8_t> file;
    std::string error;
    if (!ReadInput(path, kMaxCarFileSize, file, error)) {
        messages.ShowMessage("ERROR: Failed to open file: " + path);
        Complain(error);
        return 0;
    }
    return ReadCarConfigBytes(path, file, messages, record, &slot);
}

int Check(const InstallArgs& a);

int Install(const InstallArgs& a) {
    if (a.dryRun) {
        return Check(a);
    }
    RefusalLines refusals;
    OutcomeLines outcome;
    uint32_t slot = 0;
    const CarReader readCar = [&](CarRecord& record) {
        return ReadCarFile(a.carFile, refusals, record, slot);
    };
    InstallReport report;
    const bool done = InstallIntoFolder(a.gameDir + kPathSeparator, readCar, outcome, &report);
    outcome.Print(done);
    if (done) {
        return kExitOk;
    }
    // After the message Carsetta shows, what it does not say: which car the file is for.
    // Only data read expanded were compared: after a failed expansion the slot was never seen.
    const bool dataExpanded = report.expansion == ExpandFileResult::NotJdlz ||
                              report.expansion == ExpandFileResult::Done;
    if (report.recordRead && dataExpanded &&
        (report.result == InstallResult::NotSameCar ||
         report.result == InstallResult::SlotNotInData)) {
        const std::optional<CarRecord> present =
            report.presentRead ? std::optional<CarRecord>(report.present) : std::nullopt;
        for (const std::string& line : ExplainRefusal(a.carFile, slot, report.record, present)) {
            std::fprintf(stderr, "%s\n", line.c_str());
        }
    }
    return kExitFailed;
}

// What install would do, with nothing written: the data expanded in memory only.
int Check(const InstallArgs& a) {
    RefusalLines messages;
    CarRecord record;
    uint32_t slot = 0;
    if (ReadCarFile(a.carFile, messages, record, slot) == 0) {
        return kExitFailed;
    }
    const std::string dataPath = DataPathIn(a.gameDir);
    DataImage image;
    DataLoad load = DataLoad::Loaded;
    if (!LoadData(dataPath, image, &load)) {
        return kExitFailed;
    }
    const std::optional<CarRecord> present = RecordOfSlot(image.bytes, slot);
    const uint32_t offset = CarSlotOffset(slot);
    Say("slot: " + std::to_string(slot));
    Say(offset == UINT32_MAX ? std::string("offset: beyond 32 bits")
                             : "offset: " + std::to_string(offset));
    const char* state = load == DataLoad::NotExpandable
                            ? "compressed and cannot be expanded, install reads it as it is"
                        : image.compressed ? "compressed, install expands it first"
                                           : "expanded";
    Say(std::string("data: ") + state +
        (present ? "" : "; the slot's record does not lie within it"));
    Say("file: " + IdentityOf(record));
    if (present) {
        Say("slot " + std::to_string(slot) + ": " + IdentityOf(*present));
    }
    if (!present || !SameCar(record, *present)) {
        Say("match: no");
        for (const std::string& line : ExplainRefusal(a.carFile, slot, record, present)) {
            Say(line);
        }
        return kExitFailed;
    }
    if (!CanOpenForWriting(dataPath)) {
        Say("match: yes, but " + dataPath + " cannot be written: install stops there");
        return kExitFailed;
    }
    UndoJournal journal;
    bool journalThere = false;
    if (!LoadJournal(UndoJournalPath(dataPath), journal, journalThere)) {
        Say("match: yes, but install stops at the journal");
        return kExitFailed;
    }
    if (present->bytes == record.bytes) {
        Say("match: yes, the slot already holds this record");
    } else if (NoteInstall(journal, slot, *present, record) == JournalNote::Full) {
        Say("match: yes, but the journal holds " + std::to_string(kMaxJournalSlots) +
            " slots already: install stops there");
        return kExitFailed;
    } else {
        Say("match: yes, install replaces the record in slot " + std::to_string(slot));
    }
    return kExitOk;
}

struct FileArgs {
    std::string file;
    bool dryRun = false;
};

int Expand(const FileArgs& a) {
    if (IsStandardStream(a.file)) {
        Complain("expand works in place on a file; \"decompress - -\" expands a stream");
        return kExitUsage;
    }
    if (a.dryRun) {
        DataImage image;
        if (!LoadData(a.file, image)) {
            return kExitFailed;
        }
        Say(a.file + (image.compressed
                          ? ": would expand to " + std::to_string(image.bytes.size()) + " bytes"
                          : ": not compressed, would stay as it is"));
        return kExitOk;
    }
    const common::UpdateLock lock = common::LockForUpdate(a.file);
    if (!lock.ok()) {
        return Failed(LockProblem(lock, a.file));
    }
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
    RefusalLines messages;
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
    if (const int written = Write(a.out, record.bytes, a.dryRun); written != kExitOk) {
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
    if (OutputLandsOnInput(a.out, {a.in})) {
        return kExitFailed;
    }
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
    if (size == 0 || ExpandJdlz(archive, expanded) == 0) {
        return Failed(a.in + ": no JDLZ archive that can be expanded");
    }
    return Write(a.out, expanded, a.dryRun);
}

struct RestoreArgs {
    std::string gameDir;
    std::optional<uint32_t> slot;
    bool stock = false;
    bool force = false;
    bool dryRun = false;
};

int Restore(const RestoreArgs& a) {
    const std::string dataPath = DataPathIn(a.gameDir);
    const RestoreReport report = RestoreFromJournal(
        {dataPath, a.slot, a.stock ? RestoreSource::Stock : RestoreSource::Previous, a.force,
         a.dryRun});
    const std::string& journalPath = report.journalPath;
    switch (report.status) {
        case RestoreStatus::Done:
            break;
        case RestoreStatus::NoJournal:
            return Failed(journalPath +
                          ": no journal: nothing was installed here, nothing restored");
        case RestoreStatus::JournalUnreadable:
            Complain(journalPath + ": " + ReadReason(journalPath));
            return Failed("nothing restored");
        case RestoreStatus::JournalDamaged:
            Complain(journalPath + ": damaged: it is no undo journal, or its check fails");
            return Failed("nothing restored");
        case RestoreStatus::DataUnreadable:
            Complain(dataPath + ": " + ReadReason(dataPath));
            return Failed("nothing restored");
        case RestoreStatus::DataNotExpandable:
            Complain(dataPath + ": compressed, and its JDLZ archive cannot be expanded");
            return Failed("nothing restored");
        case RestoreStatus::JournalEmpty:
            return Failed(journalPath + ": the journal names no slot, nothing restored");
        case RestoreStatus::Refused:
            for (const SlotRestore& r : report.slots) {
                const std::string slot = "slot " + std::to_string(r.slot) + ": ";
                switch (r.outcome) {
                    case SlotRestoreOutcome::NotInJournal:
                        Complain(slot + "the journal keeps no record of it");
                        break;
                    case SlotRestoreOutcome::NotInData:
                        Complain(slot + "its record does not lie within " + dataPath);
                        break;
                    case SlotRestoreOutcome::Changed:
                        Complain(slot + "holds " + EscapeTsvField(CarName(r.present)) +
                                 ", which is not what was installed: changed since, so left "
                                 "alone (--force replaces it)");
                        break;
                    case SlotRestoreOutcome::AlreadyThere:
                    case SlotRestoreOutcome::Restored:
                        break;
                }
            }
            return Failed("nothing restored");
        case RestoreStatus::DataNotWritable:
            return Failed(dataPath + ": cannot be written (read-only, or held by another "
                          "program); nothing restored");
        case RestoreStatus::InUse:
            return Failed(dataPath + ": another run is changing it; waited " +
                          std::to_string(common::kUpdateLockWait.count() / 1000) +
                          " seconds, nothing restored");
        case RestoreStatus::WriteFailed:
            return Failed(dataPath + ": " +
                          (report.systemError != 0 ? SystemErrorText(report.systemError)
                                                   : std::string("cannot be replaced")) +
                          "; nothing restored");
    }
    const std::string which =
        a.stock ? "the stock record" : "the record from before the last install";
    for (const SlotRestore& r : report.slots) {
        const std::string slot = "slot " + std::to_string(r.slot) + ": ";
        const std::string car = " (" + EscapeTsvField(CarName(r.restored)) + ")";
        if (r.outcome == SlotRestoreOutcome::AlreadyThere) {
            Say(slot + "already holds " + which + car);
        } else {
            Say(slot + (a.dryRun ? "would restore " : "restored ") + which + car +
                (r.forced ? ", over " + EscapeTsvField(CarName(r.present)) : ""));
        }
    }
    return kExitOk;
}

struct ListArgs {
    std::string gameDir;
    bool tsv = false;
};

// Pads each column to its widest field; the last one is not padded.
void PrintColumns(const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::size_t> widths;
    for (const auto& row : rows) {
        widths.resize(std::max(widths.size(), row.size()));
        for (std::size_t i = 0; i < row.size(); ++i) {
            widths[i] = std::max(widths[i], row[i].size());
        }
    }
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i) {
            line += row[i];
            if (i + 1 < row.size()) {
                line += std::string(widths[i] - row[i].size() + 2, ' ');
            }
        }
        while (!line.empty() && line.back() == ' ') {
            line.pop_back();
        }
        Say(line);
    }
}

int List(const ListArgs& a) {
    const std::string dataPath = DataPathIn(a.gameDir);
    DataImage image;
    if (!LoadData(dataPath, image)) {
        return kExitFailed;
    }
    UndoJournal journal;
    bool journalThere = false;
    // A journal that cannot be read only leaves the slots unmarked.
    const bool journalRead = LoadJournal(UndoJournalPath(dataPath), journal, journalThere);
    std::vector<std::vector<std::string>> rows;
    if (!a.tsv) {
        rows.push_back({"slot", "offset", "text 0", "text 64", "text 96", "text 192", "journal"});
    }
    const uint32_t slots = SlotsWithin(image.bytes.size());
    for (uint32_t slot = 0; slot < slots; ++slot) {
        const CarRecord record = *RecordOfSlot(image.bytes, slot);
        std::string mark;
        if (const JournalEntry* e = journal.Find(slot)) {
            mark = record.bytes == e->stock.bytes ? "stock" : "changed";
        }
        std::vector<std::string> row = {std::to_string(slot),
                                        std::to_string(CarSlotOffset(slot)),
                                        EscapeTsvField(record.Text(kCarCodeText)),
                                        EscapeTsvField(record.Text(kCarIdentityText1)),
                                        EscapeTsvField(record.Text(kCarIdentityText2)),
                                        EscapeTsvField(record.Text(kCarNameText)),
                                        mark};
        if (a.tsv) {
            std::string line;
            for (std::size_t i = 0; i < row.size(); ++i) {
                line += (i > 0 ? "\t" : "") + row[i];
            }
            Say(line);
        } else {
            rows.push_back(std::move(row));
        }
    }
    if (!a.tsv) {
        PrintColumns(rows);
    }
    if (slots == 0) {
        Complain(dataPath + ": " + std::to_string(image.bytes.size()) +
                 " bytes, too short for the car table at " + std::to_string(CarTableOffset));
        return kExitFailed;
    }
    return journalRead ? kExitOk : kExitFailed;
}

struct ExtractArgs {
    std::string gameDir, out;
    uint32_t slot = 0;
    bool raw = false;
    bool dryRun = false;
};

int Extract(const ExtractArgs& a) {
    const std::string dataPath = DataPathIn(a.gameDir);
    if (OutputLandsOnInput(a.out, {dataPath, UndoJournalPath(dataPath)})) {
        return kExitFailed;
    }
    DataImage image;
    if (!LoadData(dataPath, image)) {
        return kExitFailed;
    }
    const std::optional<CarRecord> record = RecordOfSlot(image.bytes, a.slot);
    if (!record) {
        return Failed("slot " + std::to_string(a.slot) + ": its record does not lie within " +
                      dataPath + " (slots 0 to " +
                      std::to_string(static_cast<int64_t>(SlotsWithin(image.bytes.size())) - 1) +
                      ")");
    }
    if (a.raw) {
        return Write(a.out, record->bytes, a.dryRun);
    }
    return Write(a.out, PackCarConfig(*record, a.slot), a.dryRun);
}

// The file a command is about, for a failure that has no more to say.
const std::string& MainFile(const InstallArgs& a) { return a.carFile; }
const std::string& MainFile(const RestoreArgs& a) { return a.gameDir; }
const std::string& MainFile(const ListArgs& a) { return a.gameDir; }
const std::string& MainFile(const ExtractArgs& a) { return a.gameDir; }
const std::string& MainFile(const FileArgs& a) { return a.file; }
const std::string& MainFile(const PackArgs& a) { return a.record; }
const std::string& MainFile(const InOutArgs& a) { return a.in; }

// Runs body with its arguments when the subcommand is chosen. Running out of memory (a 32-bit
// program holds little) names the file that was too large.
template <typename Args>
void OnRun(CLI::App* command, int& exitCode, std::shared_ptr<Args> args, int (*body)(const Args&)) {
    command->callback([&exitCode, args, body] {
        try {
            exitCode = body(*args);
        } catch (const std::bad_alloc&) {
            const std::string& file = MainFile(*args);
            exitCode = Failed((IsStandardStream(file) ? std::string("standard input") : file) +
                              ": too large to be handled in memory");
        }
    });
}

struct Named {
    const char* name;
    const char* help;
};

// A command NAME IN OUT [--dry-run], each file - for a standard stream.
void AddInOut(CLI::App& app, int& exitCode, const char* name, const std::string& help, Named in,
              const std::string& out, int (*body)(const InOutArgs&)) {
    auto a = std::make_shared<InOutArgs>();
    auto* c = app.add_subcommand(name, help);
    c->add_option(in.name, a->in, std::string(in.help) + ", or - for standard input")->required();
    c->add_option("OUT", a->out, out + " to write, or - for standard output")->required();
    c->add_flag("--dry-run", a->dryRun, "write nothing");
    OnRun(c, exitCode, a, body);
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
        c->add_flag("--dry-run", a->dryRun, "check only, as the check command does");
        OnRun(c, exitCode, a, &Install);
    }
    {
        auto a = std::make_shared<InstallArgs>();
        auto* c = app.add_subcommand(
            "check",
            "What install would do, writing nothing: the slot, the identity texts of "
            "the file and of the record in the slot, and whether they match (exit 0 "
            "when install would write the record)");
        c->add_option("GAMEDIR", a->gameDir, "the game's folder")->required();
        c->add_option("CARFILE", a->carFile, "the .u1car file, or - for standard input")
            ->required();
        OnRun(c, exitCode, a, &Check);
    }
    {
        auto a = std::make_shared<RestoreArgs>();
        auto* c = app.add_subcommand(
            "restore",
            "Put back the record from before the last install of SLOT (without SLOT: "
            "of every slot the journal names), or the stock record with --stock. A "
            "slot changed since the install is left alone unless --force");
        c->add_option("GAMEDIR", a->gameDir, "the game's folder")->required();
        c->add_option("SLOT", a->slot, "the car table slot");
        c->add_flag("--stock", a->stock, "the first record an install replaced in the slot");
        c->add_flag("--force", a->force, "also over a record the journal does not know");
        c->add_flag("--dry-run", a->dryRun, "say what would be restored, write nothing");
        OnRun(c, exitCode, a, &Restore);
    }
    {
        auto a = std::make_shared<ListArgs>();
        auto* c = app.add_subcommand(
            "list",
            "Every slot whose record lies within the data: slot, offset, the texts at "
            "0, 64, 96 and 192, and \"changed\" (or \"stock\") for the slots the "
            "journal names. Nothing is written; compressed data are expanded in memory");
        c->add_option("GAMEDIR", a->gameDir, "the game's folder")->required();
        c->add_flag("--tsv", a->tsv,
                    "TAB-separated, no heading; TAB, CR, LF and \\ in texts as \\t \\r \\n "
                    "\\\\");
        OnRun(c, exitCode, a, &List);
    }
    {
        auto a = std::make_shared<ExtractArgs>();
        auto* c = app.add_subcommand(
            "extract",
            "The record of SLOT as a .u1car for that slot (install of it changes "
            "nothing), or as its 3216 bytes with --raw");
        c->add_option("GAMEDIR", a->gameDir, "the game's folder")->required();
        c->add_option("SLOT", a->slot, "the car table slot")->required();
        c->add_option("OUT", a->out, "the file to write, or - for standard output")->required();
        c->add_flag("--raw", a->raw, "the record's bytes, not a .u1car");
        c->add_flag("--dry-run", a->dryRun, "write nothing");
        OnRun(c, exitCode, a, &Extract);
    }
    {
        auto a = std::make_shared<FileArgs>();
        auto* c = app.add_subcommand(
            "expand",
            "Expand a JDLZ file in place as Carsetta does; prints the result's number "
            "and name (0 Done, 3 NotJdlz: already expanded, others failed)");
        c->add_option("FILE", a->file, "the file to expand in place")->required();
        c->add_flag("--dry-run", a->dryRun, "say what would happen, write nothing");
        OnRun(c, exitCode, a, &Expand);
    }
    {
        auto a = std::make_shared<PackArgs>();
        auto* c = app.add_subcommand("pack", "Make a .u1car for SLOT from a 3216-byte car record");
        c->add_option("RECORD", a->record, "the car record, or - for standard input")->required();
        c->add_option("SLOT", a->slot, "the car table slot")->required();
        c->add_option("OUT", a->out, "the .u1car to write, or - for standard output")->required();
        c->add_flag("--dry-run", a->dryRun, "write nothing");
        OnRun(c, exitCode, a, &Pack);
    }
    AddInOut(app, exitCode, "unpack",
             "Write the car record of a .u1car; prints its slot, the slot's offset and the "
             "texts at 0, 64, 96 and 192 (not when OUT is -)",
             {"CARFILE", "the .u1car"}, "the record", &Unpack);
    AddInOut(app, exitCode, "compress", "Write IN as a whole JDLZ archive",
             {"IN", "the bytes to compress"}, "the archive", &Compress);
    AddInOut(app, exitCode, "decompress", "Expand a whole JDLZ archive", {"IN", "the archive"},
             "the bytes", &Decompress);
}

}  // namespace carsetta::cli
