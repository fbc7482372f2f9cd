#pragma once
// What carsetta-cli's command groups share: writing results, reading the game's data and
// journal, naming cars, and running a command's body with its arguments.

#include <CLI/CLI.hpp>

#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "installer/car_config.h"
#include "installer/car_table.h"
#include "installer/undo_journal.h"
#include "platform/update_lock.h"
#include "tools/carsetta_cli/cli_io.h"
#include "tools/cli_common/too_large.h"

namespace carsetta::cli {

// Far beyond any car file: a record's payload is a few kilobytes.
inline constexpr std::size_t kMaxCarFileSize = 16u << 20;
// Whole archives and data files; their expansion is bounded by their header.
inline constexpr std::size_t kMaxArchiveSize = 1u << 30;

// Complains with why and gives the failure's exit code.
int Failed(const std::string& why);

// Why the update lock of path was not taken.
[[nodiscard]] std::string LockProblem(const common::UpdateLock& lock, const std::string& path);
[[nodiscard]] std::string LockProblem(common::LockStatus status, int systemError,
                                      const std::string& lockPath, const std::string& path);

// An output that is one of the inputs would be overwritten before (or while) it is read; the
// game's data and journal are never an output. Names compared by the files they lead to.
[[nodiscard]] bool OutputLandsOnInput(const std::string& out,
                                      const std::vector<std::string>& inputs);

// Writes a command's result, or with dryRun says what it would write.
int Write(const std::string& path, std::span<const uint8_t> bytes, bool dryRun);

// "Name (CODE)", as the success message names a car.
[[nodiscard]] std::string CarName(const CarRecord& record);
// Both identity texts and the name, as check and a refused install show a record.
[[nodiscard]] std::string IdentityOf(const CarRecord& record);

// The system's words for why path cannot be read.
[[nodiscard]] std::string ReadReason(const std::string& path);

// GLOBAL/GlobalB.lzc inside a game folder given without a trailing separator.
[[nodiscard]] std::string DataPathIn(const std::string& gameDir);

// The data file of gameDir into dataPath; false, with a complaint that says what to give, when
// gameDir is no game folder: missing, a file (the data file itself among them), GLOBAL itself,
// or a folder without GLOBAL/GlobalB.lzc.
[[nodiscard]] bool FindGameData(const std::string& gameDir, std::string& dataPath);

// Decodes the whole car file read from path into record and its slot; false after a complaint.
[[nodiscard]] bool DecodeCarFile(const std::string& path, std::span<const uint8_t> file,
                                 CarRecord& record, uint32_t& slot);

// The data of a game folder, or a complaint. With found given, a compressed file that cannot be
// expanded is taken as it is, as an install would read it.
[[nodiscard]] bool LoadData(const std::string& dataPath, DataImage& image,
                            DataLoad* found = nullptr);

// The journal beside a data file; a missing one is empty.
[[nodiscard]] bool LoadJournal(const std::string& journalPath, UndoJournal& journal,
                               bool& present);

// Sets exitCode from body with its arguments when the subcommand is chosen. Running out of
// memory (a 32-bit program holds little) names the file that was too large: the one the body
// named, else mainFile.
template <typename Args>
void OnRun(CLI::App& command, int& exitCode, std::shared_ptr<Args> args,
           int (*body)(const Args&), std::string Args::*mainFile) {
    command.callback([&exitCode, args, body, mainFile] {
        try {
            exitCode = common::cli::ForFile((*args).*mainFile, [&] { return body(*args); });
        } catch (const common::cli::FileTooLarge& e) {
            exitCode = Failed(common::cli::TooLargeForMemory(e.path()));
        }
    });
}

}  // namespace carsetta::cli
