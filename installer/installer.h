#pragma once
// Carsetta's whole run: choose the game folder, expand GLOBAL\GlobalB.lzc in place, choose a
// .u1car file, write its record into its slot and report the outcome in one message.

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "common/file_dialogs.h"
#include "common/messages.h"
#include "installer/car_config.h"
#include "installer/expand_file.h"
#include "installer/folder_dialog.h"
#include "platform/update_lock.h"

namespace carsetta {

inline constexpr const char* kGameFolderPrompt = "Select location of Tarvo: Underground";

// The data file inside a game folder that ends with a separator.
[[nodiscard]] std::string DataPathOf(const std::string& gameFolder);

// Lower-case hexadecimal with the prefix 0x; 0 is the single digit 0.
[[nodiscard]] std::string FormatCode(int value);

// The messages of ReadCarConfig for the whole file read from path: decodes it into record and
// returns its slot's offset (and the slot itself into slot when given); 0 after a message.
[[nodiscard]] uint32_t ReadCarConfigBytes(const std::string& path, std::span<const uint8_t> file,
                                          common::Messages& messages, CarRecord& record,
                                          uint32_t* slot = nullptr);

// Asks for a .u1car file (no owner window), reads and expands it into record and returns the
// offset of its slot; 0 when there is nothing to install (cancelled, or rejected after the
// message was shown).
[[nodiscard]] uint32_t ReadCarConfig(common::FileDialogs& dialogs, common::Messages& messages,
                                     CarRecord& record);

// The installer's run: the game folder, its data expanded where needed, the car configuration
// chosen and installed, each step's message shown. True when the new record was written.
[[nodiscard]] bool InstallOneCar(FolderDialog& folders, common::FileDialogs& dialogs,
                                 common::Messages& messages);

// The message for a data file whose update lock was not taken.
[[nodiscard]] std::string LockProblemMessage(const common::UpdateLock& lock,
                                             const std::string& dataPath);

// Reads the record to install and returns its slot's offset; 0 when there is nothing to install
// (its message has been shown).
using CarReader = std::function<uint32_t(CarRecord& record)>;

// What an installation found, for callers that explain a refusal.
struct InstallReport {
    bool recordRead = false;  // readCar gave a record to install
    uint32_t offset = 0;
    CarRecord record;
    InstallResult result = InstallResult::NotSameCar;  // once recordRead
    bool presentRead = false;                          // the slot's record lay within the data
    CarRecord present;
    bool lockRefused = false;  // another run held the data, or its lock could not be made
    common::LockStatus lockStatus = common::LockStatus::Locked;  // once lockRefused: which
    int lockError = 0;     // the system's code when the lock could not be made
    std::string lockPath;  // the lock file tried
    bool dataTooLarge = false;  // the data file was there, but there was no room to hold it
    bool expansionTooLarge = false;  // the data were compressed, with no room to expand them
    bool dataNotWritable = false;  // the data file could not be opened for writing
    // The replace of the data file, once tried; a failed one left the data as they were.
    common::ReplaceResult dataWrite;
    // The replace of the undo journal, once tried; a failed one stopped the install.
    common::ReplaceResult journalWrite;
    bool journalFull = false;  // the journal had room for no further slot: the install stopped
    // What the expansion of the data gave: NotJdlz when they were expanded already.
    ExpandFileResult expansion = ExpandFileResult::NotJdlz;
};

// The run after the folder choice: folder ends with a separator, readCar stands for the file
// dialog and the reading of the chosen file. True when the new record was written.
[[nodiscard]] bool InstallIntoFolder(const std::string& folder, const CarReader& readCar,
                                     common::Messages& messages, InstallReport* report = nullptr);

}  // namespace carsetta
