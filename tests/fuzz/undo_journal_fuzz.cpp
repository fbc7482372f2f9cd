// The undo journal reader on any bytes, as they are and with their checksum made right (so
// that the layout checks behind it are reached); a journal read encodes back to its bytes.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "core/byte_order.h"
#include "installer/undo_journal.h"

using common::PutU32;

namespace {

void DecodeAndCompare(std::span<const uint8_t> bytes) {
    carsetta::UndoJournal journal;
    if (!carsetta::DecodeUndoJournal(bytes, journal)) {
        return;
    }
    const std::vector<uint8_t> again = carsetta::EncodeUndoJournal(journal);
    if (again.size() != bytes.size() || !std::equal(again.begin(), again.end(), bytes.begin())) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    DecodeAndCompare(bytes);
    if (size >= carsetta::kJournalTrailerSize) {
        std::vector<uint8_t> sealed(bytes.begin(), bytes.end());
        const std::size_t body = size - carsetta::kJournalTrailerSize;
        (void)PutU32(sealed, body,
                              carsetta::Crc32(std::span<const uint8_t>(sealed).first(body)));
        DecodeAndCompare(sealed);
    }
    return 0;
}
