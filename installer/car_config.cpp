// Car configuration file (.u1car), integers little-endian:
//
//   0   4  magic "CFG1"
//   4   4  slot: the car table slot this record replaces
//   8  32  reserved, not read
//  40      payload: a JDLZ body (seed literal-flag byte, seed match-form byte, tokens) that
//          expands to one 3216-byte car record; every byte stored minus PayloadShift (mod 256)
//
// The installer rebuilds a JDLZ archive from the payload by putting a 16-byte header with
// uncompressedSize 3216 and compressedSize = payload length + 16 in front of it.
#include "installer/car_config.h"

#include <algorithm>
#include <exception>
#include <istream>
#include <vector>

#include "core/byte_order.h"
#include "installer/jdlz.h"

using common::ByteReader;

namespace carsetta {
namespace {

bool SameText(const CarRecord& a, const CarRecord& b, std::size_t offset) {
    return a.Text(offset) == b.Text(offset);
}

}  // namespace

std::string CarRecord::Text(std::size_t offset) const {
    if (offset >= bytes.size()) {
        return {};
    }
    const auto begin = bytes.begin() + static_cast<std::ptrdiff_t>(offset);
    const auto end = std::find(begin, bytes.end(), uint8_t{0});
    return {begin, end};
}

// Computed in 64 bits so that a large slot cannot wrap round to a small offset inside the data.
// Slot 2 gives 1678864 + 6432 = 1685296. Slot 1334977 is the last one that fits in 32 bits; from
// 1334978 on the result is UINT32_MAX.
uint32_t CarSlotOffset(uint32_t slot) {
    const uint64_t offset = uint64_t{CarTableOffset} + uint64_t{slot} * CarRecordSize;
    return offset > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(offset);
}

// The header fields are filled before the magic is compared, so a file with a wrong magic still
// gives its magic and slot to the caller, while one shorter than 40 bytes leaves header untouched.
CarConfigStatus DecodeCarConfig(std::span<const uint8_t> file, CarConfigHeader& header,
                                CarRecord& record) {
    if (file.size() < kCarConfigHeaderSize) {
        return CarConfigStatus::Corrupted;
    }
    ByteReader reader(file);
    std::copy_n(file.begin(), 4, header.magic.begin());
    header.slot = reader.U32Or(4, 0);
    std::copy_n(file.begin() + 8, header.reserved.size(), header.reserved.begin());
    if (header.magic != kCarConfigMagic) {
        return CarConfigStatus::Corrupted;
    }
    const std::size_t payload = file.size() - kCarConfigHeaderSize;
    // The archive's compressedSize field has 32 bits and counts the 16-byte header as well.
    // Subtracting on the right keeps the comparison free of overflow.
    if (payload > UINT32_MAX - kJdlzHeaderSize) {
        return CarConfigStatus::CannotProcess;
    }
    std::vector<uint8_t> archive;
    try {
        archive.resize(payload + kJdlzHeaderSize);
    } catch (const std::exception&) {
        return CarConfigStatus::CannotProcess;  // no room for the archive
    }
    // Undoes the shift of each stored byte; the cast drops the carry, so a stored 0xF0 becomes
    // 0x14C and is kept as 0x4C. The first 16 bytes of the archive stay free for the header
    // written next.
    std::transform(file.begin() + kCarConfigHeaderSize, file.end(),
                   archive.begin() + kJdlzHeaderSize,
                   [](uint8_t b) { return static_cast<uint8_t>(b + PayloadShift); });
    JdlzHeader jdlz;
    jdlz.magic = {'J', 'D', 'L', 'Z'};
    jdlz.version = kJdlzVersion;
    jdlz.uncompressedSize = CarRecordSize;
    // The size covers header and payload: a 140-byte file has a 100-byte payload and gives 116
    // here.
    jdlz.compressedSize = static_cast<uint32_t>(archive.size());
    if (!WriteJdlzHeader(jdlz, archive) || ExpandJdlz(archive, record.bytes) == 0) {
        return CarConfigStatus::CannotProcess;
    }
    return CarConfigStatus::Decoded;
}

// The division rounds down, so an offset inside a record gives that record's slot: 1685296 and
// 1685300 both give 2. Offsets before the table give 0, which cannot be told from the real slot 0.
uint32_t CarSlotAt(uint32_t offset) {
    return offset < CarTableOffset ? 0 : (offset - CarTableOffset) / CarRecordSize;
}

// Reads the slot's record, compares the identity texts, asks beforeWrite and only then writes, so
// each result but Installed and WriteFailed leaves the stream's data as it was.
InstallResult InstallCarRecord(std::iostream& stream, uint32_t offset, const CarRecord& record,
                               CarRecord* presentOut, const BeforeRecordWrite& beforeWrite) {
    CarRecord local;
    // Reading straight into the caller's record means it is filled on NotSameCar and Stopped too,
    // so the caller can show what the slot holds.
    CarRecord& present = presentOut != nullptr ? *presentOut : local;
    // An error state left by earlier use would make the seek and the read fail at once.
    stream.clear();
    stream.seekg(static_cast<std::streamoff>(offset), std::ios::beg);
    stream.read(reinterpret_cast<char*>(present.bytes.data()), CarRecordSize);
    if (!stream || stream.gcount() != static_cast<std::streamsize>(CarRecordSize)) {
        // A short read sets the fail and end-of-file bits; they are cleared so that the caller can
        // go on using the stream.
        stream.clear();
        return InstallResult::SlotNotInData;
    }
    if (!SameText(record, present, kCarIdentityText1) ||
        !SameText(record, present, kCarIdentityText2)) {
        return InstallResult::NotSameCar;
    }
    if (beforeWrite && !beforeWrite(present)) {
        return InstallResult::Stopped;
    }
    // The read left the position 3216 bytes further on, and a file stream also needs a seek
    // between reading and writing.
    stream.seekp(static_cast<std::streamoff>(offset), std::ios::beg);
    stream.write(reinterpret_cast<const char*>(record.bytes.data()), CarRecordSize);
    // Flushed before the state is tested, as a write that fails while still buffered would
    // otherwise be reported as Installed.
    stream.flush();
    return stream ? InstallResult::Installed : InstallResult::WriteFailed;
}

}  // namespace carsetta
