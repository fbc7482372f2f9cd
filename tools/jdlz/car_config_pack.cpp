/*
 * Builds a car config file in memory from a record, by way of a JDLZ archive.
 */
#include "tools/jdlz/car_config_pack.h"

#include "core/byte_order.h"
#include "installer/jdlz.h"
#include "tools/jdlz/jdlz_compress.h"

using common::PutU32;

namespace carsetta {

std::vector<uint8_t> PackCarConfig(const CarRecord& record, uint32_t slot) {
    const std::vector<uint8_t> archive = CompressJdlz(record.bytes);
    std::vector<uint8_t> file(kCarConfigHeaderSize, 0);
    file[0] = 'C';
    file[1] = 'F';
    file[2] = 'G';
    file[3] = '1';
    (void)PutU32(file, 4, slot);
    for (std::size_t i = kJdlzHeaderSize; i < archive.size(); ++i) {
        // The cast keeps the low eight bits, so a byte below PayloadShift wraps round.
        file.push_back(static_cast<uint8_t>(archive[i] - PayloadShift));
    }
    return file;
}

}  // namespace carsetta
