#pragma once
// Writes .u1car files the installer reads: the record compressed with CompressJdlz, the JDLZ
// header dropped, every payload byte stored minus PayloadShift, the 32 reserved bytes zero.

#include <cstdint>
#include <vector>

#include "installer/car_config.h"

namespace carsetta {

[[nodiscard]] std::vector<uint8_t> PackCarConfig(const CarRecord& record, uint32_t slot);

}  // namespace carsetta
