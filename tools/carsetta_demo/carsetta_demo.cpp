// carsetta-demo GAMEDIR CARFILE: writes GAMEDIR/GLOBAL/GlobalB.lzc, compressed with our JDLZ
// compressor, whose car table holds a few made-up cars, and CARFILE, a .u1car with a tuned
// record for one of them. Every byte is our own: filler before the table, invented cars in it.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "installer/car_config.h"
#include "platform/file_functions.h"
#include "tools/jdlz/car_config_pack.h"
#include "tools/jdlz/jdlz_compress.h"

using common::WriteWholeFile;

namespace carsetta {
namespace {

// The counts, the slot numbers and the car's name are written out by hand here, so a change to
// kCars or kModSlot needs a change to this text too.
constexpr const char* kUsage =
    "usage: carsetta-demo GAMEDIR CARFILE\n"
    "  writes GAMEDIR/GLOBAL/GlobalB.lzc (JDLZ compressed) with six made-up cars in the car\n"
    "  table slots 0 to 5, and CARFILE, a .u1car for slot 3 (Lumen Kestrel, tuned) that\n"
    "  Carsetta installs into that folder. Existing files are replaced.\n";

struct DemoCar {
    const char* code;
    const char* model;
    const char* body;
    const char* name;
};

// The position in this array is the slot number, because Run appends the records in this order
// directly after the filler.
constexpr DemoCar kCars[] = {
    {"ORBRA", "orbis_ra", "body_orbis_01", "Orbis RA"},
    {"VANTE", "vantera_gt", "body_vantera_02", "Vantera GT"},
    {"CALDR", "caldera_s", "body_caldera_03", "Caldera S"},
    {"KESTR", "lumen_kestrel", "body_kestrel_04", "Lumen Kestrel"},
    {"MARLO", "marlow_coupe", "body_marlow_05", "Marlow Coupe"},
    {"TESSA", "tessaro_rs", "body_tessaro_06", "Tessaro RS"},
};
// Used both as an index into kCars and as the slot packed into the car file, so it must stay below
// the number of cars.
constexpr uint32_t kModSlot = 3;

// Writes text.size() + 1 bytes from at on, with no check of its own: the caller must see that text
// and closing zero fit. A five-letter code takes at to at + 4, and the zero goes to at + 5.
void PutText(CarRecord& r, std::size_t at, const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        r.bytes[at + i] = static_cast<uint8_t>(text[i]);
    }
    r.bytes[at + text.size()] = 0;
}

// Performance figures as small little-endian integers after the texts.
CarRecord MakeCar(const DemoCar& car, uint32_t seed, bool tuned) {
    CarRecord r;
    PutText(r, kCarCodeText, car.code);
    PutText(r, kCarIdentityText1, car.model);
    PutText(r, kCarIdentityText2, car.body);
    PutText(r, kCarNameText, tuned ? std::string(car.name) + " Tuned" : car.name);
    // Starts behind the text fields and stops before a group of four that would not fit. For seed
    // 1 and i = 256 the value is (37 + 64 * 13) % 1000 = 869, stored as the bytes 0x65 0x03.
    for (std::size_t i = 256; i + 4 <= r.bytes.size(); i += 4) {
        const uint32_t value =
            (seed * 37 + static_cast<uint32_t>(i) / 4 * 13) % (tuned ? 1200 : 1000);
        r.bytes[i] = static_cast<uint8_t>(value);
        // Two bytes are enough, as the value stays below 1200; the upper two of each group are not
        // touched.
        r.bytes[i + 1] = static_cast<uint8_t>(value >> 8);
    }
    return r;
}

// Filler before the car table: repeated small records, counters and a little noise.
std::vector<uint8_t> MakeFiller() {
    // Exactly CarTableOffset bytes long, so that the first record appended afterwards lands at the
    // start of the car table. The bytes start as zero, and fields 52 to 63 of each 64-byte block
    // stay so.
    std::vector<uint8_t> data(CarTableOffset);
    uint32_t noise = 12345;
    for (std::size_t i = 0; i < data.size(); ++i) {
        // Starts from a fixed number and advances on every byte, used or not, so each run gives
        // the same filler. The arithmetic is unsigned and wraps by design.
        noise = noise * 1103515245u + 12345u;
        const std::size_t field = i % 64;
        if (field < 16) {
            // The literal has 16 characters, so field 0 to 15 never reaches its closing zero.
            data[i] = static_cast<uint8_t>("DEMO_TRACK_PIECE"[field]);
        } else if (field < 48) {
            // The same number fills 32 bytes of a block and steps with the block: 0 to 6, then 0
            // again in the eighth.
            data[i] = static_cast<uint8_t>((i / 64) % 7);
        } else if (field < 52) {
            data[i] = static_cast<uint8_t>(noise >> 24);
        }
    }
    return data;
}

int Run(const std::string& gameDir, const std::string& carFile) {
    std::vector<uint8_t> data = MakeFiller();
    uint32_t seed = 1;
    for (const DemoCar& car : kCars) {
        const CarRecord r = MakeCar(car, seed++, false);
        data.insert(data.end(), r.bytes.begin(), r.bytes.end());
    }
    const std::vector<uint8_t> archive = CompressJdlz(data);
    std::error_code ec;
    const std::filesystem::path global = std::filesystem::path(gameDir) / "GLOBAL";
    // An error here is not looked at separately: without the folder the write below fails and
    // reports the path.
    std::filesystem::create_directories(global, ec);
    const std::string dataPath = (global / "GlobalB.lzc").string();
    if (WriteWholeFile(dataPath, archive.data(), static_cast<int32_t>(archive.size())) != 0) {
        std::fprintf(stderr, "carsetta-demo: cannot write %s\n", dataPath.c_str());
        return 1;
    }
    // Built from the same kCars entry as the record in slot 3, so code, model and body texts
    // agree; only the name and the figures differ.
    const std::vector<uint8_t> mod = PackCarConfig(MakeCar(kCars[kModSlot], 99, true), kModSlot);
    if (WriteWholeFile(carFile, mod.data(), static_cast<int32_t>(mod.size())) != 0) {
        std::fprintf(stderr, "carsetta-demo: cannot write %s\n", carFile.c_str());
        return 1;
    }
    std::printf("%s: %zu bytes expanding to %zu, cars in slots 0 to %zu\n", dataPath.c_str(),
                archive.size(), data.size(), std::size(kCars) - 1);
    std::printf("%s: slot %u, %s Tuned\n", carFile.c_str(), kModSlot, kCars[kModSlot].name);
    return 0;
}

}  // namespace
}  // namespace carsetta

// Exit codes are 0 for done, 1 for a file that cannot be written and 2 for bad usage. "--help"
// counts only as the sole argument; next to a second one it would be taken as the game folder.
int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--help") {
        std::printf("%s", carsetta::kUsage);
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "%s", carsetta::kUsage);
        return 2;
    }
    return carsetta::Run(argv[1], argv[2]);
}
