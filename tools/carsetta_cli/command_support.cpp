#include "tools/carsetta_cli/command_support.h"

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

void SayError(const std::string& line) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", line.c_str());
}

std::string AsLine(const std::string& text) {
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            continue;
        }
        line += text[i];
    }
    return line;
}

int Failed(const std::string& why) {
    Complain(why);
    return kExitFailed;
}

std::string LockProblem(const common::UpdateLock& lock, const std::string& path) {
    if (lock.status() == common::LockStatus::Held) {
        return path + ": another run is changing it; waited " +
               std::to_string(common::kUpdateLockWait.count() / 1000) + " seconds, changed nothing";
    }
    return lock.path() + ": " +
           (lock.systemError() != 0 ? SystemErrorText(lock.systemError())
                                    : std::string("cannot be made"));
}

bool OutputLandsOnInput(const std::string& out, const std::vector<std::string>& inputs) {
    if (IsStandardStream(out)) {
        return false;
    }
    for (const std::string& in : inputs) {
        std::error_code ec1;
        std::error_code ec2;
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
    const std::string problem = common::cli::ReadProblem(path);
    return problem.empty() ? std::string("cannot be read") : problem;
}

std::string DataPathIn(const std::string& gameDir) {
    return DataPathOf(gameDir + kPathSeparator);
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
        case DataLoad::NotExpandable:
            if (found != nullptr) {
                return true;
            }
            Complain(dataPath + ": compressed, and its JDLZ archive cannot be expanded");
            return false;
    }
    return false;
}

bool LoadJournal(const std::string& journalPath, UndoJournal& journal, bool& present) {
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
