#pragma once
// The car configuration file (.u1car) and the installation of its record into the game's
// expanded global data. The byte layout is written down in car_config.cpp. What asks for such a
// file and shows its faults is the installer's (installer.h).

#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <span>
#include <string>

namespace carsetta {

inline constexpr uint32_t CarRecordSize = 3216;
// Where the car table starts in the expanded GlobalB.lzc; slot s is CarRecordSize * s further.
inline constexpr uint32_t CarTableOffset = 1678864;
// Stored payload byte = real byte - PayloadShift (mod 256); every writer of .u1car files uses it.
inline constexpr uint8_t PayloadShift = 0x5C;
inline constexpr std::size_t kCarConfigHeaderSize = 40;
inline constexpr std::array<uint8_t, 4> kCarConfigMagic = {'C', 'F', 'G', '1'};

// The texts the installer looks at inside a record.
inline constexpr std::size_t kCarCodeText = 0;        // shown in parentheses after the name
inline constexpr std::size_t kCarIdentityText1 = 64;  // must match the installed record
inline constexpr std::size_t kCarIdentityText2 = 96;  // must match the installed record
inline constexpr std::size_t kCarNameText = 192;      // the car's name

struct CarConfigHeader {
    std::array<uint8_t, 4> magic{};  // "CFG1"
    uint32_t slot = 0;
    std::array<uint8_t, 32> reserved{};  // not read by the installer
};

// One element of the game's car table, copied as opaque bytes.
struct CarRecord {
    std::array<uint8_t, CarRecordSize> bytes{};

    // The NUL-terminated text at offset, ending at the record's end when it has no NUL.
    [[nodiscard]] std::string Text(std::size_t offset) const;
};

// The slot's record offset: CarTableOffset + slot * CarRecordSize. A slot whose offset does not
// fit in 32 bits gives 0xFFFFFFFF, past the end of any data file, so its install fails.
[[nodiscard]] uint32_t CarSlotOffset(uint32_t slot);

enum class CarConfigStatus {
    Decoded,
    Corrupted,      // shorter than its header, or the magic is not "CFG1"
    CannotProcess,  // the payload is no JDLZ body that expands within one record
};

// Decodes a whole .u1car file: header into header, the expanded payload into record (a payload
// that expands to fewer than CarRecordSize bytes leaves the rest zero).
[[nodiscard]] CarConfigStatus DecodeCarConfig(std::span<const uint8_t> file,
                                              CarConfigHeader& header, CarRecord& record);

enum class InstallResult {
    Installed,
    NotSameCar,     // the identity texts differ
    SlotNotInData,  // the slot's record cannot be read in full; shown as NotSameCar is
    Stopped,        // beforeWrite refused; nothing written
    WriteFailed,    // the identity matched but the new record did not reach the stream
};

// Called with the slot's record once it is known to be the same car, before anything is
// written; false stops the installation.
using BeforeRecordWrite = std::function<bool(const CarRecord& present)>;

// Replaces the record at offset of the open data stream (binary, read and write) with record,
// when the record there is the same car. Shows nothing. present, when given, receives the
// slot's record as read.
[[nodiscard]] InstallResult InstallCarRecord(std::iostream& stream, uint32_t offset,
                                             const CarRecord& record, CarRecord* present = nullptr,
                                             const BeforeRecordWrite& beforeWrite = {});

// The slot whose record starts at offset, for offsets that CarSlotOffset gives within 32 bits.
[[nodiscard]] uint32_t CarSlotAt(uint32_t offset);

}  // namespace carsetta
