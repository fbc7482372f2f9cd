// restore: the records an install replaced, put back from the undo journal.
#include <memory>
#include <optional>
#include <string>

#include "installer/restore.h"
#include "platform/file_functions.h"
#include "tools/carsetta_cli/command_support.h"
#include "tools/carsetta_cli/commands.h"
#include "tools/cli_common/tsv_escape.h"

using common::cli::EscapeTsvField;
using common::SystemErrorText;

namespace carsetta::cli {
namespace {

// An empty slot means that none was named on the command line, which a plain number could not tell
// apart from slot 0.
struct RestoreArgs {
    std::string gameDir;
    std::optional<uint32_t> slot;
    bool stock = false;
    bool force = false;
    bool dryRun = false;
};

// RestoreFromJournal does the whole job; this function turns its report into lines and an exit
// code. Each status but Done returns from inside the switch, so the code after it runs for a
// completed restore or dry run only.
int Restore(const RestoreArgs& a) {
    std::string dataPath;
    if (!FindGameData(a.gameDir, dataPath)) {
        return kExitFailed;
    }
    // The fields are filled by position. Force and dryRun stand side by side and are both bool, so
    // swapping them would still compile and would turn a dry run into a forced write.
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
        case RestoreStatus::DataTooLarge:
            Complain(common::cli::TooLargeForMemory(dataPath));
            return Failed("nothing restored");
        case RestoreStatus::DataNotExpandable:
            Complain(dataPath + ": compressed, and its JDLZ archive cannot be expanded");
            return Failed("nothing restored");
        case RestoreStatus::JournalEmpty:
            return Failed(journalPath + ": the journal names no slot, nothing restored");
        // One slot that cannot be restored refuses the whole run. Each obstacle gets its own line
        // first, then a single closing line says that nothing was restored.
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
                    // The name comes from the game's data, so it is escaped before it goes into a
                    // line of output, as in the success lines below.
                    case SlotRestoreOutcome::Changed:
                        Complain(slot + "holds " + EscapeTsvField(CarName(r.present)) +
                                 ", which is not what was installed: changed since, so left "
                                 "alone (--force replaces it)");
                        break;
                    // These slots were no obstacle, so they are passed over. With slot 2 Restored
                    // and slot 5 Changed, only slot 5 is named, and slot 2 is not written either.
                    case SlotRestoreOutcome::AlreadyThere:
                    case SlotRestoreOutcome::Restored:
                        break;
                }
            }
            return Failed("nothing restored");
        case RestoreStatus::DataNotWritable:
            return Failed(dataPath + ": cannot be written (read-only, or held by another "
                          "program); nothing restored");
        // The wait is counted in milliseconds and shown in whole seconds, with any rest dropped:
        // 1500 would be shown as 1.
        case RestoreStatus::InUse:
            return Failed(dataPath + ": another run is changing it; waited " +
                          std::to_string(common::kUpdateLockWait.count() / 1000) +
                          " seconds, nothing restored");
        // A systemError of 0 means the system gave no reason, so a general text takes its place.
        case RestoreStatus::WriteFailed:
            return Failed(dataPath + ": " +
                          (report.systemError != 0 ? SystemErrorText(report.systemError)
                                                   : std::string("the file cannot be replaced")) +
                          "; nothing restored");
    }
    // Has to follow the same flag as the RestoreSource passed above, or the lines would name the
    // wrong kind of record.
    const std::string which =
        a.stock ? "the stock record" : "the record from before the last install";
    // Whatever is not AlreadyThere is worded as restored here. That relies on NotInJournal,
    // NotInData and Changed coming only with the status Refused.
    for (const SlotRestore& r : report.slots) {
        const std::string slot = "slot " + std::to_string(r.slot) + ": ";
        const std::string car = " (" + EscapeTsvField(CarName(r.restored)) + ")";
        if (r.outcome == SlotRestoreOutcome::AlreadyThere) {
            Say(slot + "already holds " + which + car);
        } else {
            // With --stock, --force and --dry-run a line can read "slot 3: would restore the stock
            // record (A), over B", where A is the name in r.restored and B the one in r.present.
            // The last part appears only where force was needed for that slot.
            Say(slot + (a.dryRun ? "would restore " : "restored ") + which + car +
                (r.forced ? ", over " + EscapeTsvField(CarName(r.present)) : ""));
        }
    }
    return kExitOk;
}


}  // namespace

void SetUpRestore(CLI::App& c, int& exitCode) {
    auto a = std::make_shared<RestoreArgs>();
    c.add_option("GAMEDIR", a->gameDir, "the game's folder")->required();
    // Not required, unlike GAMEDIR: left out, the optional stays empty and is passed on that way.
    c.add_option("SLOT", a->slot, "the car table slot");
    c.add_flag("--stock", a->stock, "the first record an install replaced in the slot");
    c.add_flag("--force", a->force, "also over a record the journal does not know");
    c.add_flag("--dry-run", a->dryRun, "say what would be restored, write nothing");
    OnRun(c, exitCode, a, &Restore, &RestoreArgs::gameDir);
}

}  // namespace carsetta::cli
