/*
 * Loads the game data into memory, finds car records in it by slot number, and copies journal
 * records back over them. SlotsWithin is the one bounds rule: RecordOfSlot asks it before
 * computing an offset, and RestoreRecords writes only where RecordOfSlot has just succeeded.
 * Nothing here writes to disk; a restore changes the caller's byte vector.
 */
#include "installer/car_table.h"

#include <algorithm>
#include <new>

#include "installer/jdlz.h"
#include "platform/file_functions.h"

using common::kMaxWholeFileSize;
using common::ReadWholeFile;

namespace carsetta {

DataLoad LoadDataImage(const std::string& dataPath, DataImage& image) {
    image = {};
    std::vector<uint8_t> file;
    const common::ReadResult read = ReadWholeFile(dataPath, kMaxWholeFileSize, file);
    if (read.status == common::ReadStatus::NoMemory) {
        return DataLoad::NoMemory;
    }
    if (!read.ok()) {
        return DataLoad::OpenFailed;
    }
    if (!HasJdlzMagic(ReadJdlzHeader(file))) {
        image.bytes = std::move(file);
        return DataLoad::Loaded;
    }
    // Set before expansion is tried, so it stays true when bytes fall back to the archive itself;
    // the returned status tells the two forms apart.
    image.compressed = true;
    // Refused on its header before anything of its claimed size is allocated.
    const uint32_t expandedSize = JdlzExpandedSize(file);
    std::vector<uint8_t> expanded;
    try {
        expanded.resize(expandedSize);
    } catch (const std::bad_alloc&) {
        image.bytes = std::move(file);
        return DataLoad::NoRoomToExpand;
    }
    if (expandedSize == 0 || ExpandJdlz(file, expanded) == 0) {
        image.bytes = std::move(file);
        return DataLoad::NotExpandable;
    }
    image.bytes = std::move(expanded);
    return DataLoad::Loaded;
}

// Sizes below 1682080 (1678864 + 3216) give 0, which also keeps the subtraction below from
// wrapping. At 1682080 the result is 1, and a partial record at the end is not counted.
uint32_t SlotsWithin(std::size_t size) {
    if (size < CarTableOffset + std::size_t{CarRecordSize}) {
        return 0;
    }
    // Slot offsets are 32-bit: no slot starts beyond 4 GiB.
    const uint64_t reach = std::min<uint64_t>(size, uint64_t{UINT32_MAX} + CarRecordSize);
    return static_cast<uint32_t>((reach - CarTableOffset) / CarRecordSize);
}

std::optional<CarRecord> RecordOfSlot(std::span<const uint8_t> data, uint32_t slot) {
    if (slot >= SlotsWithin(data.size())) {
        return std::nullopt;
    }
    CarRecord record;
    const auto at = static_cast<std::ptrdiff_t>(CarSlotOffset(slot));
    std::copy_n(data.begin() + at, CarRecordSize, record.bytes.begin());
    return record;
}

// Text stops at the first NUL, so bytes after it do not count.
bool SameCar(const CarRecord& a, const CarRecord& b) {
    return a.Text(kCarIdentityText1) == b.Text(kCarIdentityText1) &&
           a.Text(kCarIdentityText2) == b.Text(kCarIdentityText2);
}

// Compares all 3216 bytes, so a record that SameCar accepts can still be unknown here.
bool JournalHolds(const JournalEntry& entry, const CarRecord& record) {
    return record.bytes == entry.installed.bytes || record.bytes == entry.previous.bytes ||
           record.bytes == entry.stock.bytes;
}

std::vector<SlotRestore> RestoreRecords(const UndoJournal& journal, std::vector<uint8_t>& data,
                                        std::optional<uint32_t> slot, RestoreSource source,
                                        bool force) {
    std::vector<const JournalEntry*> entries;
    if (slot) {
        entries.push_back(journal.Find(*slot));
    } else {
        for (const JournalEntry& e : journal.entries) {
            entries.push_back(&e);
        }
    }
    std::vector<SlotRestore> outcomes;
    for (const JournalEntry* entry : entries) {
        SlotRestore r;
        // entry is null only when Find missed the requested slot, so slot has a value here. The
        // default outcome, NotInJournal, then stands.
        r.slot = entry != nullptr ? entry->slot : *slot;
        if (entry == nullptr) {
            outcomes.push_back(r);
            continue;
        }
        r.restored = source == RestoreSource::Stock ? entry->stock : entry->previous;
        const std::optional<CarRecord> present = RecordOfSlot(data, r.slot);
        if (!present) {
            r.outcome = SlotRestoreOutcome::NotInData;
            outcomes.push_back(r);
            continue;
        }
        r.present = *present;
        // Tested before the journal check, so force never marks a slot that needs no change.
        if (present->bytes == r.restored.bytes) {
            r.outcome = SlotRestoreOutcome::AlreadyThere;
        } else if (!JournalHolds(*entry, *present) && !force) {
            r.outcome = SlotRestoreOutcome::Changed;
        } else {
            r.outcome = SlotRestoreOutcome::Restored;
            r.forced = !JournalHolds(*entry, *present);
            // In range because RecordOfSlot found the whole record and data keeps its size.
            std::copy(r.restored.bytes.begin(), r.restored.bytes.end(),
                      data.begin() + static_cast<std::ptrdiff_t>(CarSlotOffset(r.slot)));
        }
        outcomes.push_back(r);
    }
    return outcomes;
}

}  // namespace carsetta
