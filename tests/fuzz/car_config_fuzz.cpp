// The car configuration reader on any bytes; a decoded record packed again decodes to itself.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "installer/car_config.h"
#include "tools/jdlz/car_config_pack.h"

// Input that does not decode ends the run quietly. For the rest, both text fields are read only to
// exercise the lookup, and the slot and record bytes must survive packing and a second decode.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    carsetta::CarConfigHeader header;
    carsetta::CarRecord record;
    if (carsetta::DecodeCarConfig(std::span<const uint8_t>(data, size), header, record) !=
        carsetta::CarConfigStatus::Decoded) {
        return 0;
    }
    (void)record.Text(carsetta::kCarCodeText);
    (void)record.Text(carsetta::kCarNameText);
    // The packed bytes are not compared with the input, so a different encoding of the same record
    // passes.
    const auto packed = carsetta::PackCarConfig(record, header.slot);
    carsetta::CarConfigHeader again;
    carsetta::CarRecord back;
    if (carsetta::DecodeCarConfig(packed, again, back) != carsetta::CarConfigStatus::Decoded ||
        again.slot != header.slot || back.bytes != record.bytes) {
        std::abort();
    }
    return 0;
}
