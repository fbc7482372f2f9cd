// The car configuration reader on any bytes; a decoded record packed again decodes to itself.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "installer/car_config.h"
#include "tools/jdlz/car_config_pack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lexinor::CarConfigHeader header;
    lexinor::CarRecord record;
    if (lexinor::DecodeCarConfig(std::span<const uint8_t>(data, size), header, record) !=
        lexinor::CarConfigStatus::Decoded) {
        return 0;
    }
    (void)record.Text(lexinor::kCarCodeText);
    (void)record.Text(lexinor::kCarNameText);
    const auto packed = lexinor::PackCarConfig(record, header.slot);
    lexinor::CarConfigHeader again;
    lexinor::CarRecord back;
    if (lexinor::DecodeCarConfig(packed, again, back) != lexinor::CarConfigStatus::Decoded ||
        again.slot != header.slot || back.bytes != record.bytes) {
        std::abort();
    }
    return 0;
}
