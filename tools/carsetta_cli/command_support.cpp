/*
 * Gives the commands their shared steps: finding and loading a game's data, decoding a car file,
 * writing a result, and wording what went wrong. The functions that return bool complain on
 * standard error themselves, so a caller only has to stop and return its exit code; LockProblem
 * and ReadReason just build the text. A command first passes the game folder through FindGameData,
 * which yields the path that LoadData then reads. No state is kept between calls.
 */
#include "tools/carsetta_cli/command_support.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "installer/installer.h"
#include "platform/file_functions.h"
#include "platform/file_identity.h"
#include "tools/cli_common/tsv_escape.h"

using common::cli::EscapeTsvField;
using common::kPathSeparator;
using common::SystemErrorText;

namespace carsetta::cli {
namespace {

std::string Quoted(const std::string& text) {
    return "\"" + EscapeTsvField(text) + "\"";
}

}  // namespace

// Complains and gives the exit code in one expression, so a caller can write return Failed(why).
int Failed(const std::string& why) {
    Complain(why);
    return kExitFailed;
}

std::string LockProblem(const common::UpdateLock& lock, const std::string& path) {
    return LockProblem(lock.status(), lock.systemError(), lock.path(), path);
}

std::string LockProblem(common::LockStatus status, int systemError, const std::string& lockPath,
                        const std::string& path) {
    // Held is the one case that names the file to be changed, since the lock itself works. The
    // others name the lock file, because that is where the trouble is.
    if (status == common::LockStatus::Held) {
        // The wait is turned from milliseconds into whole seconds, rounded down: 2500 would read
        // as 2.
        return path + ": another run is changing it; waited " +
               std::to_string(common::kUpdateLockWait.count() / 1000) + " seconds, changed nothing";
    }
    return lockPath + ": " +
           (systemError != 0 ? SystemErrorText(systemError) : std::string("cannot be made"));
}

bool OutputLandsOnInput(const std::string& out, const std::vector<std::string>& inputs) {
    if (IsStandardStream(out)) {
        return false;
    }
    for (const std::string& in : inputs) {
        std::error_code ec1;
        std::error_code ec2;
        // Comparing resolved names also works for files that do not exist yet: a/../b.bin and
        // b.bin match when a is a folder. Each call has its own error code, because a success of
        // one would clear the error of the other. If either fails, the names do not count as equal
        // and SameFile decides.
        const bool sameName = std::filesystem::weakly_canonical(out, ec1) ==
                                  std::filesystem::weakly_canonical(in, ec2) &&
                              !ec1 && !ec2;
        if (!IsStandardStream(in) && (sameName || common::SameFile(out, in))) {
            Complain(out + ": is " + in + ", an input of this command: not written over");
            return true;
        }
    }
    return false;
}

// A dry run returns before anything is opened, so it does not tell whether the write would
// succeed.
int Write(const std::string& path, std::span<const uint8_t> bytes, bool dryRun) {
    if (dryRun) {
        // Standard output carries the data itself, so the note goes to standard error.
        const std::string note = "would write " + std::to_string(bytes.size()) + " bytes to " +
                                 (IsStandardStream(path) ? "standard output" : path);
        IsStandardStream(path) ? Complain(note) : Say(note);
        return kExitOk;
    }
    std::string error;
    return WriteOutput(path, bytes, error) ? kExitOk : Failed(error);
}

std::string CarName(const CarRecord& record) {
    return record.Text(kCarNameText) + " (" + record.Text(kCarCodeText) + ")";
}

std::string IdentityOf(const CarRecord& record) {
    return "text 64 " + Quoted(record.Text(kCarIdentityText1)) + ", text 96 " +
           Quoted(record.Text(kCarIdentityText2)) + ": " + EscapeTsvField(CarName(record));
}

std::string ReadReason(const std::string& path) {
    // Looks at the path again after a load has failed. The cause may be gone by then, and the
    // general wording covers that.
    const std::string problem = common::cli::ReadProblem(path);
    return problem.empty() ? std::string("cannot be read") : problem;
}

std::string DataPathIn(const std::string& gameDir) {
    return DataPathOf(gameDir + kPathSeparator);
}

namespace {

// The data file's name inside GLOBAL.
constexpr const char* kDataFileName = "GlobalB.lzc";

// A folder's path without the separators it may end with, so that its parent is the folder
// above it.
std::filesystem::path Trimmed(const std::string& path) {
    std::string trimmed = path;
    // A path of one character is left alone, so "/" stays the root. Without the trimming the
    // parent of game/GLOBAL/ would be game/GLOBAL itself.
    while (trimmed.size() > 1 && (trimmed.back() == '/' || trimmed.back() == kPathSeparator)) {
        trimmed.pop_back();
    }
    return std::filesystem::path(trimmed);
}

// The folder that holds path's last element, for "give this instead".
std::string FolderAbove(const std::filesystem::path& path) {
    const std::filesystem::path parent = path.parent_path();
    // A bare name such as GLOBAL has an empty parent path; "." names the current folder instead.
    return parent.empty() ? std::string(".") : parent.string();
}

bool SameLetters(const std::string& a, const std::string& b) {
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    // The casts are needed since tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

// Fills dataPath before any check, so it is set even when the result is false. The checks then go
// from the folder to the data file, so that each wrong path gets the most helpful message.
bool FindGameData(const std::string& gameDir, std::string& dataPath) {
    dataPath = DataPathIn(gameDir);
    std::error_code ec;
    const std::filesystem::file_status folder = std::filesystem::status(gameDir, ec);
    // Asked before ec, because ec can be set for a missing path as well and would give a less
    // plain message.
    if (folder.type() == std::filesystem::file_type::not_found) {
        Complain(gameDir + ": no such folder");
        return false;
    }
    if (ec) {
        Complain(gameDir + ": " + ec.message());
        return false;
    }
    const std::filesystem::path given = Trimmed(gameDir);
    if (!std::filesystem::is_directory(folder)) {
        // The data file itself: its game folder is two up. Never GlobalB.lzc/GLOBAL/GlobalB.lzc.
        if (SameLetters(given.filename().string(), kDataFileName)) {
            Complain(gameDir + ": the data file itself, not the game folder: give the folder that "
                               "holds GLOBAL (here " +
                     FolderAbove(given.parent_path()) + ")");
        } else {
            Complain(gameDir + ": not a folder: give the game folder, the one that holds GLOBAL");
        }
        return false;
    }
    // symlink_status does not follow a link, so a link that leads nowhere also counts as present.
    if (std::filesystem::exists(std::filesystem::symlink_status(dataPath, ec))) {
        return true;  // whatever it is, reading it names its own problem
    }
    if (std::filesystem::exists(given / kDataFileName, ec)) {
        Complain(gameDir + ": the GLOBAL folder itself, not the game folder: give the folder "
                           "that holds it (here " +
                 FolderAbove(given) + ")");
    } else {
        Complain(gameDir + ": not a game folder (no GLOBAL" + kPathSeparator + kDataFileName +
                 " inside): give the folder that holds GLOBAL");
    }
    return false;
}

bool DecodeCarFile(const std::string& path, std::span<const uint8_t> file, CarRecord& record,
                   uint32_t& slot) {
    CarConfigHeader header;
    // slot is written only when decoding succeeds; after either failure the caller's value is
    // unchanged.
    switch (DecodeCarConfig(file, header, record)) {
        case CarConfigStatus::Decoded:
            slot = header.slot;
            return true;
        case CarConfigStatus::Corrupted:
            Complain(path + ": corrupted file: it does not begin with the " +
                     std::to_string(kCarConfigHeaderSize) + "-byte header of a .u1car (CFG1)");
            return false;
        case CarConfigStatus::CannotProcess:
            break;
    }
    Complain(path + ": can't process file: its car record does not expand (probably corrupted)");
    return false;
}

bool LoadData(const std::string& dataPath, DataImage& image, DataLoad* found) {
    const DataLoad load = LoadDataImage(dataPath, image);
    if (found != nullptr) {
        *found = load;
    }
    switch (load) {
        case DataLoad::Loaded:
            return true;
        case DataLoad::OpenFailed:
            Complain(dataPath + ": " + ReadReason(dataPath));
            return false;
        case DataLoad::NoMemory:
        case DataLoad::NoRoomToExpand:
            throw common::cli::FileTooLarge(dataPath);
        case DataLoad::NotExpandable:
            // A caller that passes found gets true for an archive that cannot be expanded and must
            // look at *found before using the image. Without found the same case is a failure.
            if (found != nullptr) {
                return true;
            }
            Complain(dataPath + ": compressed, and its JDLZ archive cannot be expanded");
            return false;
    }
    return false;
}

bool LoadJournal(const std::string& journalPath, UndoJournal& journal, bool& present) {
    // Cleared first, so it is true only after a journal was loaded. A missing journal is no
    // failure: the result is true with present false, and callers have to check both.
    present = false;
    switch (LoadUndoJournal(journalPath, journal)) {
        case JournalLoad::Loaded:
            present = true;
            return true;
        case JournalLoad::Missing:
            return true;
        case JournalLoad::OpenFailed:
            Complain(journalPath + ": " + ReadReason(journalPath));
            return false;
        case JournalLoad::Damaged:
            Complain(journalPath + ": damaged: it is no undo journal, or its check fails");
            return false;
        case JournalLoad::Link:
            Complain(journalPath + ": a link: the journal is never read or written through one");
            return false;
    }
    return false;
}

}  // namespace carsetta::cli
