// Undo journal (GlobalB.lzc.undo), integers little-endian:
//
//   0   4  magic "UNDO"
//   4   4  version 1
//   8   4  record size 3216
//  12   4  entry count n, at most kMaxJournalSlots
//  16      n entries of 9652 bytes, ascending by slot, one per slot:
//            0     4  slot
//            4  3216  stock record: the first one an install replaced in the slot
//         3220  3216  previous record: the one in the slot before the latest install
//         6436  3216  installed record: the one the latest install wrote
//  end-4   4  CRC-32 (zlib's) of every byte before it
//
// The file's length must be exactly 20 + n * 9652; anything else is a damaged journal.
#include "installer/undo_journal.h"

#include <algorithm>
#include <array>
#include <new>

#include "core/byte_order.h"
#include "platform/file_functions.h"
#include "platform/file_identity.h"

using common::ByteReader;
using common::PutU32;

using common::kMaxWholeFileSize;
using common::ReadWholeFile;
using common::ReplaceFileContents;

namespace carsetta {
namespace {

constexpr std::array<uint8_t, 4> kJournalMagic = {'U', 'N', 'D', 'O'};
constexpr uint32_t kJournalVersion = 1;

constexpr std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) {
            c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        table[n] = c;
    }
    return table;
}
constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

void PutRecord(std::vector<uint8_t>& out, const CarRecord& record) {
    out.insert(out.end(), record.bytes.begin(), record.bytes.end());
}

void GetRecord(std::span<const uint8_t> bytes, std::size_t at, CarRecord& record) {
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), CarRecordSize,
                record.bytes.begin());
}

template <typename Entries>
auto FirstFrom(Entries& entries, uint32_t slot) {
    return std::lower_bound(entries.begin(), entries.end(), slot,
                            [](const JournalEntry& e, uint32_t s) { return e.slot < s; });
}

}  // namespace

uint32_t Crc32(std::span<const uint8_t> bytes) {
    uint32_t c = 0xFFFFFFFFu;
    for (const uint8_t b : bytes) {
        c = kCrcTable[(c ^ b) & 0xFF] ^ (c >> 8);
    }
    return c ^ 0xFFFFFFFFu;
}

const JournalEntry* UndoJournal::Find(uint32_t slot) const {
    const auto it = FirstFrom(entries, slot);
    return it != entries.end() && it->slot == slot ? &*it : nullptr;
}

std::string UndoJournalPath(const std::string& dataPath) {
    return dataPath + kUndoJournalSuffix;
}

std::vector<uint8_t> EncodeUndoJournal(const UndoJournal& journal) {
    std::vector<uint8_t> out(kJournalHeaderSize);
    std::copy(kJournalMagic.begin(), kJournalMagic.end(), out.begin());
    (void)PutU32(out, 4, kJournalVersion);
    (void)PutU32(out, 8, CarRecordSize);
    (void)PutU32(out, 12, static_cast<uint32_t>(journal.entries.size()));
    out.reserve(kJournalHeaderSize + journal.entries.size() * kJournalEntrySize +
                kJournalTrailerSize);
    for (const JournalEntry& e : journal.entries) {
        const std::size_t at = out.size();
        out.resize(at + 4);
        (void)PutU32(out, at, e.slot);
        PutRecord(out, e.stock);
        PutRecord(out, e.previous);
        PutRecord(out, e.installed);
    }
    const uint32_t crc = Crc32(out);
    out.resize(out.size() + kJournalTrailerSize);
    (void)PutU32(out, out.size() - kJournalTrailerSize, crc);
    return out;
}

bool DecodeUndoJournal(std::span<const uint8_t> bytes, UndoJournal& journal) {
    journal.entries.clear();
    if (bytes.size() < kJournalHeaderSize + kJournalTrailerSize || bytes.size() > kMaxJournalSize) {
        return false;
    }
    ByteReader reader(bytes);
    const std::size_t body = bytes.size() - kJournalTrailerSize;
    if (reader.U32Or(body, 0) != Crc32(bytes.first(body))) {
        return false;
    }
    if (!std::equal(kJournalMagic.begin(), kJournalMagic.end(), bytes.begin()) ||
        reader.U32Or(4, 0) != kJournalVersion || reader.U32Or(8, 0) != CarRecordSize) {
        return false;
    }
    const uint32_t count = reader.U32Or(12, 0);
    if (count > kMaxJournalSlots || body != kJournalHeaderSize + count * kJournalEntrySize) {
        return false;
    }
    std::vector<JournalEntry> entries(count);
    for (uint32_t i = 0; i < count; ++i) {
        const std::size_t at = kJournalHeaderSize + i * kJournalEntrySize;
        JournalEntry& e = entries[i];
        e.slot = reader.U32Or(at, 0);
        if (i > 0 && e.slot <= entries[i - 1].slot) {
            return false;
        }
        GetRecord(bytes, at + 4, e.stock);
        GetRecord(bytes, at + 4 + CarRecordSize, e.previous);
        GetRecord(bytes, at + 4 + 2 * std::size_t{CarRecordSize}, e.installed);
    }
    journal.entries = std::move(entries);
    return true;
}

JournalLoad LoadUndoJournal(const std::string& path, UndoJournal& journal) {
    journal.entries.clear();
    // A mod archive can carry a link at this name; the journal would land where it points.
    if (common::IsLink(path)) {
        return JournalLoad::Link;
    }
    // Measured before anything of its size is allocated.
    std::vector<uint8_t> bytes;
    const auto read = ReadWholeFile(path, kMaxJournalSize, bytes);
    switch (read.status) {
        case common::ReadStatus::Read:
            break;
        case common::ReadStatus::Missing:
            return JournalLoad::Missing;
        case common::ReadStatus::TooLarge:
            // A file of 2 GB or more is one the file functions cannot size.
            return read.fileSize > kMaxWholeFileSize ? JournalLoad::OpenFailed
                                                     : JournalLoad::Damaged;
        default:
            return JournalLoad::OpenFailed;
    }
    if (bytes.size() < kJournalHeaderSize + kJournalTrailerSize) {
        return JournalLoad::Damaged;
    }
    return DecodeUndoJournal(bytes, journal) ? JournalLoad::Loaded : JournalLoad::Damaged;
}

JournalNote NoteInstall(UndoJournal& journal, uint32_t slot, const CarRecord& present,
                        const CarRecord& record) {
    // Nothing to undo: an install of the record already there keeps the journal as it is.
    if (present.bytes == record.bytes) {
        return JournalNote::Unchanged;
    }
    const auto at = FirstFrom(journal.entries, slot);
    if (at != journal.entries.end() && at->slot == slot) {
        at->previous = present;
        at->installed = record;
        return JournalNote::Noted;
    }
    if (journal.entries.size() >= kMaxJournalSlots) {
        return JournalNote::Full;
    }
    JournalEntry entry;
    entry.slot = slot;
    entry.stock = present;
    entry.previous = present;
    entry.installed = record;
    journal.entries.insert(at, entry);
    return JournalNote::Noted;
}

bool SaveUndoJournal(const std::string& path, const UndoJournal& journal,
                     common::ReplaceResult* written) {
    const std::vector<uint8_t> bytes = EncodeUndoJournal(journal);
    const common::ReplaceResult result = ReplaceFileContents(path, bytes);
    if (written != nullptr) {
        *written = result;
    }
    return result.ok();
}

}  // namespace carsetta
