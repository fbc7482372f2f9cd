/*
 * Puts journalled records back into a data file in a fixed order: take the update lock, load the
 * journal, load the data, edit the copy in memory, then replace the file. The lock object lives
 * until the function returns, so it spans both the reads and the write. Each failing step sets a
 * status and returns early, with the file untouched.
 */
#include "installer/restore.h"

#include <algorithm>

#include "installer/undo_journal.h"
#include "platform/file_functions.h"
#include "platform/update_lock.h"

namespace carsetta {

// Judges by the slot outcomes alone, not by status: false while slots is empty, but true under
// Refused if another slot came out Restored.
bool RestoreReport::Changed() const {
    return std::any_of(slots.begin(), slots.end(), [](const SlotRestore& r) {
        return r.outcome == SlotRestoreOutcome::Restored;
    });
}

RestoreReport RestoreFromJournal(const RestoreRequest& request) {
    RestoreReport report;
    report.journalPath = UndoJournalPath(request.dataPath);
    // The same lock as an install's: a restore never meets one half way.
    const common::UpdateLock lock = common::LockForUpdate(request.dataPath);
    // Only a lock held elsewhere stops here. One that could not be made matters only once a write
    // is due, so a dry run still gets its answer.
    if (lock.status() == common::LockStatus::Held) {
        report.status = RestoreStatus::InUse;
        return report;
    }
    UndoJournal journal;
    switch (LoadUndoJournal(report.journalPath, journal)) {
        case JournalLoad::Loaded:
            break;
        case JournalLoad::Missing:
            report.status = RestoreStatus::NoJournal;
            return report;
        case JournalLoad::OpenFailed:
        case JournalLoad::Link:
            report.status = RestoreStatus::JournalUnreadable;
            return report;
        case JournalLoad::Damaged:
            report.status = RestoreStatus::JournalDamaged;
            return report;
    }
    DataImage image;
    switch (LoadDataImage(request.dataPath, image)) {
        case DataLoad::Loaded:
            break;
        case DataLoad::OpenFailed:
            report.status = RestoreStatus::DataUnreadable;
            return report;
        case DataLoad::NoMemory:
        case DataLoad::NoRoomToExpand:
            report.status = RestoreStatus::DataTooLarge;
            return report;
        case DataLoad::NotExpandable:
            report.status = RestoreStatus::DataNotExpandable;
            return report;
    }
    // Edits image.bytes only, so the returns below simply drop the changes.
    report.slots =
        RestoreRecords(journal, image.bytes, request.slot, request.source, request.force);
    if (report.slots.empty()) {
        report.status = RestoreStatus::JournalEmpty;
        return report;
    }
    // All or nothing: with outcomes Restored, AlreadyThere and one other, the first slot is not
    // written either.
    const bool refused = std::any_of(report.slots.begin(), report.slots.end(), [](const auto& r) {
        return r.outcome != SlotRestoreOutcome::Restored &&
               r.outcome != SlotRestoreOutcome::AlreadyThere;
    });
    if (refused) {
        report.status = RestoreStatus::Refused;
        return report;
    }
    // Tested in a dry run too, but skipped when nothing changed, so a read-only file already
    // holding the records ends as Done.
    if (report.Changed() && !common::CanOpenForWriting(request.dataPath)) {
        report.status = RestoreStatus::DataNotWritable;
        return report;
    }
    if (!lock.ok() && report.Changed() && !request.dryRun) {
        // The lock file cannot be made: neither can the temporary file beside the data.
        report.status = RestoreStatus::WriteFailed;
        report.systemError = lock.systemError();
        return report;
    }
    if (report.Changed() && !request.dryRun) {
        const common::ReplaceResult written =
            common::ReplaceFileContents(request.dataPath, image.bytes);
        if (!written.ok()) {
            report.status = RestoreStatus::WriteFailed;
            report.systemError = written.systemError;
            return report;
        }
    }
    report.status = RestoreStatus::Done;
    return report;
}

}  // namespace carsetta
