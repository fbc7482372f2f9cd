// An installer process that takes its time, for tests of two processes on one game: installs
// CARFILE into GAMEDIR through the same installation as carsetta-cli, but once it holds the
// data's lock and has read the data it creates READYFILE and waits before its first write until
// GOFILE exists (a minute at most), so that another process meets it there. Exit code 0 when
// the record was written, 1 when not (its messages on standard error), 2 for bad usage.
//   slow-install GAMEDIR CARFILE READYFILE GOFILE
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "installer/car_config.h"
#include "installer/installer.h"
#include "platform/replace_file.h"

namespace {

class StandardErrorMessages : public common::Messages {
public:
    void ShowMessage(const std::string& text) override {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
    bool AskYesNo(common::WindowHandle, const std::string&) override { return false; }
};

std::string readyFile;
std::string goFile;

int HoldAtTheFirstWrite(common::ReplaceStep step) {
    static bool held = false;
    if (step == common::ReplaceStep::CreateTemp && !held) {
        held = true;
        std::ofstream(readyFile, std::ios::binary).put('1');
        for (int i = 0; i < 3000 && GetFileAttributesA(goFile.c_str()) == INVALID_FILE_ATTRIBUTES;
             ++i) {
            Sleep(20);
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: slow-install GAMEDIR CARFILE READYFILE GOFILE\n");
        return 2;
    }
    const std::string game = argv[1];
    const std::string carFile = argv[2];
    readyFile = argv[3];
    goFile = argv[4];
    common::ReplaceSeamForTesting().failStep = &HoldAtTheFirstWrite;

    StandardErrorMessages messages;
    const carsetta::CarReader readCar = [&](carsetta::CarRecord& record) -> uint32_t {
        std::ifstream in(carFile, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
        return carsetta::ReadCarConfigBytes(carFile, bytes, messages, record);
    };
    return carsetta::InstallIntoFolder(game + "\\", readCar, messages) ? 0 : 1;
}
