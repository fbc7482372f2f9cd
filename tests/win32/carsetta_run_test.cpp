// Carsetta.exe's command line and exit codes, on real files with the dialogs and message boxes
// scripted.
#include "installer/win32/carsetta_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless/scripted_dialogs.h"
#include "headless/scripted_folder_dialog.h"
#include "installer/car_config.h"
#include "tests/unit/installer_fixture.h"
#include "tests/unit/test_files.h"
#include "tools/jdlz/car_config_pack.h"

namespace lexinor {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(CarsettaCommandLine, NothingButBlanksIsAnInstallation) {
    const std::pair<const char*, const char*> cases[] = {
        {"", nullptr},
        {" \t ", nullptr},
        {"/restore", "/restore"},
        {"\"\"", ""},
        {"\"C:\\My Games\" x", "C:\\My Games"},
        {" -x  y", "-x"},
    };
    for (const auto& [line, unknown] : cases) {
        const CarsettaCommand command = ParseCarsettaCommandLine(line);
        EXPECT_EQ(command.task, unknown == nullptr ? CarsettaTask::Install : CarsettaTask::Unknown)
            << line;
        EXPECT_EQ(command.unknown, unknown == nullptr ? "" : unknown) << line;
    }
}

// A game folder with an expanded data file whose slot 1 holds a car that sample may replace.
struct CarsettaFixture {
    test::TempDir dir;
    std::string game = test::MakeGameFolder(dir);
    std::string data = test::DataFile(game);
    CarRecord other = test::MakeRecord("OTHER", "other_id", "other_body", "Other Car", 9);
    CarRecord stock = test::MakeRecord("STOCK", "sample_id", "sample_body", "Stock Sample", 7);
    CarRecord sample = test::MakeRecord("SAMPLE", "sample_id", "sample_body", "Sample Car", 3);
    Bytes image = test::MakeDataImage({other, stock});
    ScriptedFolderDialog folders;
    ScriptedFileDialogs dialogs;
    ScriptedMessages messages;

    CarsettaFixture() { test::WriteBytes(data, image); }

    // Writes a car file of record for slot; returns its path.
    std::string CarFile(const std::string& name, const CarRecord& record, uint32_t slot) {
        const std::string path = dir.File(name);
        test::WriteBytes(path, PackCarConfig(record, slot));
        return path;
    }
    int Run(CarsettaTask task) { return RunCarsetta({task, ""}, folders, dialogs, messages); }
    int Install(const std::string& folder, const std::string& carFile) {
        folders.QueueFolder(folder);
        dialogs.QueueAnswer(carFile);
        return Run(CarsettaTask::Install);
    }
};

TEST(CarsettaExitCode, InstallIsZeroWhenDoneOrCancelledOneWhenItFailed) {
    struct Case {
        const char* reason;
        bool gameThere;  // false: a folder without GLOBAL\GlobalB.lzc
        bool chooseFolder;
        const char* carFile;  // "" cancels the open dialog; "sample", "stranger" or "bad"
        int exitCode;
        std::size_t messages;
    };
    const Case cases[] = {
        {"installed", true, true, "sample", kCarsettaDone, 1},
        {"folder dialog cancelled", true, false, "", kCarsettaDone, 0},
        {"open dialog cancelled", true, true, "", kCarsettaDone, 0},
        {"car file rejected", true, true, "bad", kCarsettaFailed, 1},
        {"another car", true, true, "stranger", kCarsettaFailed, 1},
        {"no data file", false, true, "sample", kCarsettaFailed, 1},
    };
    for (const Case& c : cases) {
        CarsettaFixture f;
        const CarRecord stranger = test::MakeRecord("NEW", "new_id", "new_body", "New Car", 5);
        std::string carFile;
        if (std::string(c.carFile) == "sample") {
            carFile = f.CarFile("sample.u1car", f.sample, 1);
        } else if (std::string(c.carFile) == "stranger") {
            carFile = f.CarFile("stranger.u1car", stranger, 1);
        } else if (std::string(c.carFile) == "bad") {
            carFile = f.dir.File("bad.u1car");
            test::WriteBytes(carFile, {'C', 'F', 'G', '2'});
        }
        const std::string folder = c.gameThere ? f.game : f.dir.File("empty");
        EXPECT_EQ(f.Install(c.chooseFolder ? folder : "", carFile), c.exitCode) << c.reason;
        EXPECT_EQ(f.messages.Shown().size(), c.messages) << c.reason;
    }
}

TEST(CarsettaExitCode, AnUnknownOptionSaysWhichAndOpensNoDialog) {
    CarsettaFixture f;
    EXPECT_EQ(RunCarsetta(ParseCarsettaCommandLine("/undo"), f.folders, f.dialogs, f.messages),
              kCarsettaFailed);
    ASSERT_EQ(f.messages.Shown().size(), 1u);
    EXPECT_EQ(f.messages.Shown()[0].rfind("ERROR: Unknown option: /undo\r\n", 0), 0u);
    EXPECT_TRUE(f.folders.Prompts().empty());
    EXPECT_EQ(test::ReadBytes(f.data), f.image);
}

}  // namespace
}  // namespace lexinor
