// install and check: a car file into a game folder's data, as Carsetta does, or what that
// would do.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "installer/installer.h"
#include "platform/file_functions.h"
#include "tools/carsetta_cli/command_support.h"
#include "tools/carsetta_cli/commands.h"

using common::CanOpenForWriting;
using common::kPathSeparator;
using common::Messages;
using common::WindowHandle;

namespace carsetta::cli {
namespace {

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
