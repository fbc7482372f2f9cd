#pragma once
// The car table inside the game's data file, read without changing the game folder: the data
// (expanded in memory when the file is still compressed), the record of each slot, what an
// install would find, and the restore of records kept in the undo journal.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "installer/car_config.h"
#include "installer/undo_journal.h"

namespace carsetta {

struct DataImage {
    std::vector<uint8_t> bytes;  // the data as an install reads them
    bool compressed = false;     // the file is JDLZ and bytes hold its expansion
};

enum class DataLoad {
    Loaded,
    OpenFailed,     // missing or unreadable
    NoMemory,       // within the bound of a whole file, but no room to hold it
    NotExpandable,   // compressed, but refused on expansion
    NoRoomToExpand,  // compressed, and no room to hold its expansion
};

// The data file's bytes, a compressed file expanded in memory only. With NotExpandable and
// NoRoomToExpand, bytes hold the file as it is, which is what an install would then read.
[[nodiscard]] DataLoad LoadDataImage(const std::string& dataPath, DataImage& image);

// How many slots have their whole record within size bytes of data.
[[nodiscard]] uint32_t SlotsWithin(std::size_t size);

// The record of slot, when it lies wholly within data.
[[nodiscard]] std::optional<CarRecord> RecordOfSlot(std::span<const uint8_t> data, uint32_t slot);

// True when both identity texts of a and b are equal, as an install demands.
[[nodiscard]] bool SameCar(const CarRecord& a, const CarRecord& b);

// Whether the journal knows record as one it put into or kept from this slot.
[[nodiscard]] bool JournalHolds(const JournalEntry& entry, const CarRecord& record);

enum class RestoreSource {
    Previous,  // the record from before the latest install
    Stock,     // the first record an install replaced
};

enum class SlotRestoreOutcome {
    Restored,      // data now holds the journal's record
    AlreadyThere,  // the slot already holds it: nothing to do
    Changed,       // the slot holds a record the journal does not know: refused (unless forced)
    NotInData,     // the slot's record no longer lies within the data
    NotInJournal,  // the journal names no such slot
};

struct SlotRestore {
    uint32_t slot = 0;
    SlotRestoreOutcome outcome = SlotRestoreOutcome::NotInJournal;
    bool forced = false;  // Restored over a record the journal does not know
    CarRecord present;    // what the slot held (when it lies within the data)
    CarRecord restored;   // the journal's record for the slot
};

// Puts the journal's records back into data: into slot, or without one into every slot the
// journal names. A slot that holds a record the journal does not know is left alone unless
// force. data changes only for outcome Restored; callers write it only when no slot was
// refused.
[[nodiscard]] std::vector<SlotRestore> RestoreRecords(const UndoJournal& journal,
                                                      std::vector<uint8_t>& data,
                                                      std::optional<uint32_t> slot,
                                                      RestoreSource source, bool force);

}  // namespace carsetta
