#pragma once
// The undo journal beside the game's data file: for every slot an install replaced, the stock
// record (the first one ever replaced there, kept for good), the record from before the latest
// install, and the record that install wrote. Its byte layout is in docs/undo_journal.md and
// above the encoder in undo_journal.cpp.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "installer/car_config.h"
#include "platform/file_functions.h"

namespace carsetta {

// GlobalB.lzc.undo beside GlobalB.lzc.
inline constexpr const char* kUndoJournalSuffix = ".undo";
// More slots than the game's car table holds; it bounds what a journal may make us allocate.
inline constexpr std::size_t kMaxJournalSlots = 1024;
inline constexpr std::size_t kJournalHeaderSize = 16;
inline constexpr std::size_t kJournalEntrySize = 4 + 3 * std::size_t{CarRecordSize};
inline constexpr std::size_t kJournalTrailerSize = 4;
inline constexpr std::size_t kMaxJournalSize =
    kJournalHeaderSize + kMaxJournalSlots * kJournalEntrySize + kJournalTrailerSize;

struct JournalEntry {
    uint32_t slot = 0;
    CarRecord stock;      // the first record an install replaced in this slot
    CarRecord previous;   // the record in the slot before the latest install
    CarRecord installed;  // the record the latest install wrote
};

struct UndoJournal {
    std::vector<JournalEntry> entries;  // ascending by slot, one per slot

    [[nodiscard]] const JournalEntry* Find(uint32_t slot) const;
};

[[nodiscard]] std::string UndoJournalPath(const std::string& dataPath);

[[nodiscard]] std::vector<uint8_t> EncodeUndoJournal(const UndoJournal& journal);
// False when the bytes are no whole, undamaged journal; journal is then left empty.
[[nodiscard]] bool DecodeUndoJournal(std::span<const uint8_t> bytes, UndoJournal& journal);

enum class JournalLoad {
    Loaded,
    Missing,     // no journal yet: nothing was installed, journal is empty
    OpenFailed,  // it is there but cannot be read
    Damaged,     // its integrity check or its layout fails
    Link,        // a link at its name: never read or written through, whatever it points to
};
[[nodiscard]] JournalLoad LoadUndoJournal(const std::string& path, UndoJournal& journal);

enum class JournalNote {
    Noted,      // the journal changed and must be saved before the slot is written
    Unchanged,  // present and record are the same bytes: the install changes nothing
    Full,       // a new slot beyond kMaxJournalSlots
};
// Notes that record is about to replace present in slot.
[[nodiscard]] JournalNote NoteInstall(UndoJournal& journal, uint32_t slot, const CarRecord& present,
                                      const CarRecord& record);

// Writes the whole journal the safe way; true once it is on disk.
// written, when given, receives the replace's outcome, so that a caller can name the reason.
[[nodiscard]] bool SaveUndoJournal(const std::string& path, const UndoJournal& journal,
                                   common::ReplaceResult* written = nullptr);

// CRC-32 as in zlib and PNG (reflected polynomial 0xEDB88320).
[[nodiscard]] uint32_t Crc32(std::span<const uint8_t> bytes);

}  // namespace carsetta
