// install and check: a car file into a game folder's data, as Carsetta does, or what that
// would do.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "installer/installer.h"
#include "platform/file_functions.h"
#include "platform/file_problem.h"
#include "tools/carsetta_cli/command_support.h"
#include "tools/carsetta_cli/commands.h"

using common::CanOpenForWriting;
using common::kPathSeparator;
using common::Messages;
using common::WindowHandle;

namespace carsetta::cli {
namespace {

// A message box's text as lines: its CR LF becomes the line break of the stream.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            lines.emplace_back();
            ++i;
        } else {
            lines.back() += text[i];
        }
    }
    return lines;
}

// The message an install ends with, kept until the install says whether it was done: then on
// standard output as Carsetta shows it, otherwise as error lines, without the "ERROR: " that
// the program's name now stands for.
class OutcomeLines : public Messages {
public:
    void ShowMessage(const std::string& text) override { texts_.push_back(text); }
    bool AskYesNo(WindowHandle, const std::string&) override { return false; }
    void Print(bool done) const {
        static constexpr std::string_view kErrorTag = "ERROR: ";
        for (const std::string& text : texts_) {
            for (const std::string& line : LinesOf(text)) {
                if (done) {
                    Say(line);
                } else {
                    Complain(line.starts_with(kErrorTag) ? line.substr(kErrorTag.size()) : line);
                }
            }
        }
    }

private:
    std::vector<std::string> texts_;
};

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

struct InstallArgs {
    std::string gameDir, carFile;
    bool dryRun = false;
};

// Reads a car file (or standard input) and returns its slot's offset; 0 after a complaint.
uint32_t ReadCarFile(const std::string& path, CarRecord& record, uint32_t& slot) {
    std::vector<uint8_t> file;
    std::string error;
    if (!ReadInput(path, kMaxCarFileSize, file, error)) {
        Complain(error);
        return 0;
    }
    return DecodeCarFile(path, file, record, slot) ? CarSlotOffset(slot) : 0;
}

int Check(const InstallArgs& a);

int Install(const InstallArgs& a) {
    if (a.dryRun) {
        return Check(a);
    }
    std::string dataPath;
    if (!FindGameData(a.gameDir, dataPath)) {
        return kExitFailed;
    }
    OutcomeLines outcome;
    uint32_t slot = 0;
    bool journalRefused = false;
    const CarReader readCar = [&](CarRecord& record) {
        const uint32_t offset = ReadCarFile(a.carFile, record, slot);
        // A journal that would stop the install is named with its problem before the slot is
        // read; nothing is written but what a refusal writes.
        UndoJournal journal;
        bool journalThere = false;
        if (offset != 0 && !LoadJournal(UndoJournalPath(dataPath), journal, journalThere)) {
            journalRefused = true;
            return uint32_t{0};
        }
        return offset;
    };
    InstallReport report;
    const bool done = InstallIntoFolder(a.gameDir + kPathSeparator, readCar, outcome, &report);
    if (report.lockRefused) {
        return Failed(LockProblem(report.lockStatus, report.lockError, report.lockPath, dataPath));
    }
    if (report.dataNotWritable) {
        const int problem = common::QueryWriteProblem(dataPath);
        return Failed(dataPath + ": " +
                      (problem != 0 ? common::SystemErrorText(problem) : "cannot be written"));
    }
    if (journalRefused) {
        return kExitFailed;
    }
    if (report.result == InstallResult::Stopped && report.journalFull) {
        return Failed(UndoJournalPath(dataPath) + ": full: it keeps the records of " +
                      std::to_string(kMaxJournalSlots) + " slots, the most it can, and slot " +
                      std::to_string(slot) + " is not one of them; nothing installed");
    }
    // A journal that could not be written stopped the install: the system's reason.
    if (report.result == InstallResult::Stopped && !report.journalWrite.ok()) {
        return Failed(UndoJournalPath(dataPath) + ": " +
                      common::cli::ReplaceFailureText(report.journalWrite));
    }
    const std::string writeProblem =
        dataPath + ": " + common::cli::ReplaceFailureText(report.dataWrite);
    if (report.result == InstallResult::WriteFailed) {
        return Failed(writeProblem);
    }
    outcome.Print(done);
    if (done) {
        return kExitOk;
    }
    if (report.dataTooLarge || report.expansionTooLarge) {
        return Failed(common::cli::TooLargeForMemory(DataPathIn(a.gameDir)));
    }
    // The expansion that could not be written is shown by its result code; then why.
    if (!report.dataWrite.ok()) {
        return Failed(writeProblem);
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
            Complain(line);
        }
    }
    return kExitFailed;
}

// What install would do, with nothing written: the data expanded in memory only.
int Check(const InstallArgs& a) {
    CarRecord record;
    uint32_t slot = 0;
    if (ReadCarFile(a.carFile, record, slot) == 0) {
        return kExitFailed;
    }
    std::string dataPath;
    if (!FindGameData(a.gameDir, dataPath)) {
        return kExitFailed;
    }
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

}  // namespace

void SetUpInstall(CLI::App& c, int& exitCode) {
    auto a = std::make_shared<InstallArgs>();
    c.add_option("GAMEDIR", a->gameDir, "the game's folder")->required();
    c.add_option("CARFILE", a->carFile, "the .u1car file, or - for standard input")->required();
    c.add_flag("--dry-run", a->dryRun, "check only, as the check command does");
    OnRun(c, exitCode, a, &Install, &InstallArgs::carFile);
}

void SetUpCheck(CLI::App& c, int& exitCode) {
    auto a = std::make_shared<InstallArgs>();
    c.add_option("GAMEDIR", a->gameDir, "the game's folder")->required();
    c.add_option("CARFILE", a->carFile, "the .u1car file, or - for standard input")->required();
    OnRun(c, exitCode, a, &Check, &InstallArgs::carFile);
}

}  // namespace carsetta::cli
