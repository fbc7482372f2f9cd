/*
 * Turns a command line into one task, runs it through the dialog and message interfaces it is
 * handed, and returns the exit code. Parsing yields a command, and RunCarsetta sends it either to
 * the installation or to the restore with the matching record source. The restore path turns each
 * status into one message, while the installation gets the message interface passed on. A
 * cancelled dialog counts as done, which the wrappers around the dialogs make visible to the
 * installation path.
 */
#include "installer/win32/carsetta_run.h"

#include <cstdint>
#include <vector>

#include "installer/installer.h"
#include "installer/restore.h"

namespace carsetta {
namespace {

using common::FileDialogs;
using common::FileFilter;
using common::Messages;
using common::WindowHandle;

// Quotes are dropped and only switch whether blanks separate, so /restore "a b" gives two
// arguments, /restore and a b. A quote that is never closed runs to the end of the line, and a
// backslash has no special meaning.
std::vector<std::string> SplitArguments(std::string_view line) {
    std::vector<std::string> arguments;
    std::string current;
    bool inArgument = false;
    bool quoted = false;
    for (const char c : line) {
        if (c == '"') {
            quoted = !quoted;
            // Set by the quote itself, not by a character after it, so that "" counts as an empty
            // argument instead of vanishing.
            inArgument = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inArgument) {
                arguments.push_back(std::move(current));
                // A moved-from string has unspecified contents, so it is cleared before the next
                // argument is gathered.
                current.clear();
                inArgument = false;
            }
        } else {
            current += c;
            inArgument = true;
        }
    }
    // The last argument usually has no blank after it to close it.
    if (inArgument) {
        arguments.push_back(std::move(current));
    }
    return arguments;
}

// Only the argument is folded to lower case, so option must be passed in lower case: /RESTORE
// matches "/restore". The lengths are compared first, which keeps the index in range and
// "/restore" apart from "/restore-stock".
bool SameOption(std::string_view argument, std::string_view option) {
    if (argument.size() != option.size()) {
        return false;
    }
    for (std::size_t i = 0; i < option.size(); ++i) {
        char c = argument[i];
        // Folds A to Z by hand, so the result does not depend on the locale the program sets at
        // its start.
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != option[i]) {
            return false;
        }
    }
    return true;
}

// Notes whether the user cancelled a dialog, which ends a run without a failure.
class CancelNotingFolderDialog : public FolderDialog {
public:
    // Keeps a reference, so the wrapped dialog must outlive this object.
    explicit CancelNotingFolderDialog(FolderDialog& inner) : inner_(inner) {}
    std::string ChooseGameFolder(const std::string& prompt) override {
        std::string folder = inner_.ChooseGameFolder(prompt);
        // An empty folder is the sign of a cancel. The flag is never reset, so a later successful
        // choice does not hide an earlier cancel.
        cancelled = cancelled || folder.empty();
        return folder;
    }
    bool cancelled = false;

private:
    FolderDialog& inner_;
};

// Does the same for the open and save dialogs, which share one flag: an empty path from either of
// them sets it.
class CancelNotingFileDialogs : public FileDialogs {
public:
    explicit CancelNotingFileDialogs(FileDialogs& inner) : inner_(inner) {}
    std::string ChooseOpenFile(WindowHandle owner, const FileFilter& filter,
                               const std::string& defaultExtension, uint32_t flags,
                               const std::string& initialDirectory) override {
        std::string path =
            inner_.ChooseOpenFile(owner, filter, defaultExtension, flags, initialDirectory);
        cancelled = cancelled || path.empty();
        return path;
    }
    std::string ChooseSaveFile(WindowHandle owner, const FileFilter& filter,
                               const std::string& defaultExtension, uint32_t flags,
                               bool confirmOverwrite) override {
        std::string path =
            inner_.ChooseSaveFile(owner, filter, defaultExtension, flags, confirmOverwrite);
        cancelled = cancelled || path.empty();
        return path;
    }
    bool cancelled = false;

private:
    FileDialogs& inner_;
};

int Install(FolderDialog& folders, FileDialogs& dialogs, Messages& messages) {
    CancelNotingFolderDialog folder(folders);
    CancelNotingFileDialogs file(dialogs);
    // The order matters: the flags are set by the dialogs InstallOneCar opens, so they can be read
    // only after it has returned. False with neither flag set is a real failure.
    if (InstallOneCar(folder, file, messages) || folder.cancelled || file.cancelled) {
        return kCarsettaDone;
    }
    return kCarsettaFailed;
}

// "Car: NAME (SHORT)\r\n", as the installation's message names a car.
std::string CarLine(const CarRecord& record) {
    return "Car: " + record.Text(kCarNameText) + " (" + record.Text(kCarCodeText) + ")\r\n";
}

// Lists every slot's car, then one closing sentence for them all. A single slot put back is enough
// for the "put back" wording: with one Restored and one AlreadyThere it reads "The previous cars
// have been put back."
std::string RestoredMessage(const RestoreReport& report, RestoreSource source) {
    std::string text;
    bool putBack = false;
    for (const SlotRestore& r : report.slots) {
        text += CarLine(r.restored);
        putBack = putBack || r.outcome == SlotRestoreOutcome::Restored;
    }
    const bool several = report.slots.size() > 1;
    text += source == RestoreSource::Stock ? "The stock car" : "The previous car";
    if (several) {
        text += 's';
    }
    if (putBack) {
        text += several ? " have been put back." : " has been put back.";
    } else {
        text += several ? " are already in place." : " is already in place.";
    }
    return text;
}

std::string RefusedMessage(const RestoreReport& report, const std::string& dataPath) {
    std::string changed;
    for (const SlotRestore& r : report.slots) {
        switch (r.outcome) {
            case SlotRestoreOutcome::Changed:
                // Names the car now in the slot, not the one the journal would put there.
                changed += CarLine(r.present);
                break;
            case SlotRestoreOutcome::NotInData:
            // Returns at once, so changed cars gathered from earlier slots are not mentioned.
            case SlotRestoreOutcome::NotInJournal:
                // The journal names slots beyond this data: another game's, or a cut file.
                return "ERROR: Car slot " + std::to_string(r.slot) +
                       " is not in file: " + dataPath + "\r\nNothing has been restored.";
            // These slots did not cause the refusal, so they are left out of the list.
            case SlotRestoreOutcome::AlreadyThere:
            case SlotRestoreOutcome::Restored:
                break;
        }
    }
    return "ERROR: Changed since the installation, so nothing has been restored:\r\n" + changed +
           "Only carsetta-cli restore --force replaces a changed car.";
}

int Restore(RestoreSource source, FolderDialog& folders, Messages& messages) {
    const std::string folder = folders.ChooseGameFolder(kGameFolderPrompt);
    if (folder.empty()) {
        return kCarsettaDone;
    }
    const std::string dataPath = DataPathOf(folder);
    // The fields not given keep their defaults: force and dryRun stay false, so a changed car is
    // refused and a successful run really writes. No slot means every slot in the journal.
    const RestoreReport report = RestoreFromJournal({dataPath, std::nullopt, source});
    std::string message;
    // Done returns from inside the switch; every other status only sets the message and shares the
    // failure exit below.
    switch (report.status) {
        case RestoreStatus::Done:
            messages.ShowMessage(RestoredMessage(report, source));
            return kCarsettaDone;
        case RestoreStatus::NoJournal:
        case RestoreStatus::JournalEmpty:
            message = "ERROR: No undo journal: " + report.journalPath +
                      "\r\nNothing was installed by Carsetta in this game folder.";
            break;
        case RestoreStatus::JournalUnreadable:
            message = "ERROR: Failed to open file: " + report.journalPath;
            break;
        case RestoreStatus::JournalDamaged:
            message = "ERROR: Corrupted file: " + report.journalPath;
            break;
        case RestoreStatus::DataUnreadable:
        case RestoreStatus::DataTooLarge:
            message = "ERROR: Failed to open file: " + dataPath;
            break;
        case RestoreStatus::DataNotExpandable:
            message = "ERROR: Can't process file: " + dataPath + "\r\nProbably corrupted.";
            break;
        case RestoreStatus::Refused:
            message = RefusedMessage(report, dataPath);
            break;
        case RestoreStatus::WriteFailed:
        case RestoreStatus::DataNotWritable:
            message = "ERROR: Failed to write file: " + dataPath;
            break;
        case RestoreStatus::InUse:
            message = "ERROR: File is in use: " + dataPath +
                      "\r\nAnother installation or restore is changing it. Try again when it "
                      "has ended.";
            break;
    }
    messages.ShowMessage(message);
    return kCarsettaFailed;
}

}  // namespace

CarsettaCommand ParseCarsettaCommandLine(std::string_view arguments) {
    const std::vector<std::string> split = SplitArguments(arguments);
    CarsettaCommand command;
    if (split.empty()) {
        // The default task is Install, so a start without arguments installs a car.
        return command;
    }
    // An option counts only when it stands alone; with anything beside it the command falls
    // through to Unknown.
    if (split.size() == 1 && SameOption(split[0], "/restore")) {
        command.task = CarsettaTask::Restore;
    } else if (split.size() == 1 && SameOption(split[0], "/restore-stock")) {
        command.task = CarsettaTask::RestoreStock;
    } else {
        command.task = CarsettaTask::Unknown;
        const bool firstIsOption =
            SameOption(split[0], "/restore") || SameOption(split[0], "/restore-stock");
        // A valid option gets here only with a second argument after it, so split[1] exists. Both
        // "/restore now" and "now /restore" report now.
        command.unknown = firstIsOption ? split[1] : split[0];
    }
    return command;
}

int RunCarsetta(const CarsettaCommand& command, FolderDialog& folders, FileDialogs& dialogs,
                Messages& messages) {
    switch (command.task) {
        case CarsettaTask::Install:
            return Install(folders, dialogs, messages);
        case CarsettaTask::Restore:
            return Restore(RestoreSource::Previous, folders, messages);
        case CarsettaTask::RestoreStock:
            return Restore(RestoreSource::Stock, folders, messages);
        case CarsettaTask::Unknown:
            messages.ShowMessage("ERROR: Unknown option: " + command.unknown +
                                 "\r\nStart Carsetta.exe without an option to install a car, "
                                 "with /restore to undo the last installation, or with "
                                 "/restore-stock to put the stock cars back.");
            return kCarsettaFailed;
    }
    // Reached only if task holds a value outside the enumerators; it then counts as a failure.
    return kCarsettaFailed;
}

}  // namespace carsetta
