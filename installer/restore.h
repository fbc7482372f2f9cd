#pragma once
// The undo of installations: the undo journal's records (from before the latest install, or
// the stock ones) put back into the data file, as carsetta-cli restore and Carsetta.exe
// /restore do. The outcome comes back as a value; each face words it its own way.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "installer/car_table.h"

namespace carsetta {

enum class RestoreStatus {
    Done,               // every slot holds the journal's record: put back now, or already there
    NoJournal,          // no journal beside the data: nothing was installed there
    JournalUnreadable,  // the journal is there but cannot be read
    JournalDamaged,     // its layout or its integrity check fails
    JournalEmpty,       // it names no slot
    DataUnreadable,     // the data file is missing or cannot be read
    DataTooLarge,       // the data file is there, but no room to hold it or its expansion
    DataNotExpandable,  // the data file is compressed and refused on expansion
    Refused,            // a slot was refused (see slots); nothing written
    WriteFailed,        // the data could not be replaced (systemError); it is as it was
    DataNotWritable,    // read-only, or held by another program: refused as an install is
    InUse,              // another run held the data's update lock for the whole wait
};

struct RestoreRequest {
    std::string dataPath;
    std::optional<uint32_t> slot;  // none: every slot the journal names
    RestoreSource source = RestoreSource::Previous;
    bool force = false;   // also over a record the journal does not know
    bool dryRun = false;  // decide only, write nothing
};

struct RestoreReport {
    RestoreStatus status = RestoreStatus::NoJournal;
    std::string journalPath;
    std::vector<SlotRestore> slots;  // from Refused on: one per slot named, in journal order
    int systemError = 0;             // with WriteFailed, when the system gave one
    [[nodiscard]] bool ok() const { return status == RestoreStatus::Done; }
    // True when the data file was (or, with dryRun, would be) rewritten.
    [[nodiscard]] bool Changed() const;
};

// Reads the journal and the data, puts the records back and writes the data once, the safe
// way, only when no slot was refused and something changed. The journal is not changed.
[[nodiscard]] RestoreReport RestoreFromJournal(const RestoreRequest& request);

}  // namespace carsetta
