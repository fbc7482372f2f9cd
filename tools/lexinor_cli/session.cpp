#include "tools/lexinor_cli/session.h"

#include <chrono>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <thread>

#include "core/language_file.h"
#include "platform/exe_directory.h"
#include "platform/file_functions.h"
#include "platform/file_problem.h"

using common::FileExists;
using common::GetExeDirectory;
using common::QueryReadProblem;
using common::ReplaceResult;
using common::SystemErrorText;

namespace lexinor::cli {

Session::Session() {
    settings_.SetFile("config.ini");
    settings_.SetSection("config");
    uiText_.SetFile("lang.ini");
    uiText_.SetSection(settings_.ReadString("Lang", "ENG"));
    // The table the editor would load at start-up.
    tableName_ = settings_.ReadString("Table");
    charTable_.pairCount = kMaxCharPairs;
    const std::string startTable = GetExeDirectory() + tableName_;
    tableLoaded_ = ReadCharTableFile(startTable, charTable_);
    if (!tableName_.empty()) {
        tablePath_ = startTable;
    }
    readyText_ = "Lexinor " + UiTextAsIs("Ready");
    if (tableLoaded_) {
        readyText_ += ", " + UiTextAsIs("LoadedTable") + ": " + tableName_;
    }
}

bool Session::Configure(const GlobalOptions& options) {
    labelsByPosition_ = options.labelsByPosition;
    encoding_ = options.encoding;
    arguments_ = options.arguments;
    if (options.table.empty()) {
        return true;
    }
    // The table is a given here, so a table that cannot be read is an error rather than the
    // editor's quiet absence of a table. A relative name is looked for in the current folder
    // first, then beside the program, where the editor keeps its table.
    const std::string& name = options.table;
    std::string path = name;
    if (!std::filesystem::path(name).is_absolute() && !FileExists(name)) {
        path = GetExeDirectory() + name;
    }
    tableName_ = name;
    tablePath_ = path;
    tableLoaded_ = false;
    charTable_ = CharTable{};
    if (!ReadCharTableFile(path, charTable_)) {
        Complain("cannot read the character table " + FileError(path, ReadProblem(path)));
        return false;
    }
    tableLoaded_ = true;
    return true;
}

bool Session::Read(const std::string& path) {
    const LanguageFileCheck check = document_.Read(path);
    if (check == LanguageFileCheck::Accepted) {
        return true;
    }
    std::string text = UiText(std::string(MessageKeyOf(check)));
    if (check == LanguageFileCheck::WrongVersion) {
        text += kWrongVersionSuffix;
    }
    Complain(FileError(path, ReadProblem(path), text));
    return false;
}

bool Session::Open(const std::string& path, Labels labels) {
    if (path.empty()) {
        // The editor's open takes no file then, and its status bar says what it said before.
        Complain(FileError(path, ReadProblem(path), ForTerminal(encoding_, readyText_)));
        return false;
    }
    if (!Read(path)) {
        return false;
    }
    if (labels == Labels::Read && document_.HasLabels()) {
        try {
            labels_ = document_.ReadLabels();
        } catch (const std::exception&) {
            labels_.clear();  // no room for the names: the hashes stand, as in the editor
        }
    }
    rows_ = std::make_unique<DocumentRows>(document_, table(), labels_);
    if (!labels_.empty() && !labelsByPosition_) {
        SayLabelsMissing(path, rows_->NameLabelsByHash(), document_.EntryCount());
    }
    return true;
}

std::string Session::LabelsCount(uint32_t named, uint32_t entries) {
    std::string text =
        "Labels.bin names " + std::to_string(named) + " of " + std::to_string(entries) + " entries";
    return text;
}

void Session::SayLabelsMissing(const std::string& path, uint32_t named, uint32_t entries) {
    if (named < entries) {
        Complain(LabelsCount(named, entries) + " of " + path + "; the other " +
                 std::to_string(entries - named) + " by hash");
    }
}

namespace {

// How a writing command's failure ends: nothing of the file changed.
const std::string kFileAsItWas = "; the file is as it was";

}  // namespace

bool LockOutput(const std::string& path, const Session& session, common::UpdateLock& lock,
                const std::string& unchanged) {
    if (path == "-" || QueryReadProblem(path) != 0) {
        return true;
    }
    lock = common::LockForUpdate(path);
    if (lock.ok()) {
        return true;
    }
    if (lock.status() == common::LockStatus::Held) {
        Complain(path + ": another run is changing it; waited " +
                 std::to_string(common::kUpdateLockWait.count() / 1000) +
                 " seconds, changed nothing");
    } else {
        // No lock file can be made beside the file: the replace in that folder would have
        // failed the same way, and is worded as it would have been.
        Complain(FileError(path, SystemErrorText(lock.systemError()),
                           session.UiText("Error_SaveFailed")) +
                 unchanged);
    }
    return false;
}

bool Session::OpenForUpdate(const std::string& path, Labels labels) {
    if (QueryReadProblem(path) != 0 && !Open(path, labels)) {
        return false;  // refused as any open is
    }
    // Read (again, when it appeared meanwhile) under the lock.
    return LockOutput(path, *this, lock_, kFileAsItWas) && Open(path, labels);
}

void PauseBeforeSaveForTesting() {
    const char* pause = std::getenv("LEXINOR_TEST_PAUSE_BEFORE_SAVE_MS");
    if (pause != nullptr && *pause != 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(pause)));
    }
}

int Session::Save() {
    PauseBeforeSaveForTesting();
    const DocumentRows& rows = *rows_;
    const SaveOutcome saved =
        document_.Save(EntryTextView([&rows](uint32_t entry, std::string& scratch) {
                           return rows.ValueView(entry, scratch);
                       }),
                       table());
    const std::string status = UiText(std::string(MessageKeyOf(saved.kind)));
    if (!saved.Saved()) {
        const ReplaceResult& result = saved.replace;
        const std::string reason = saved.kind == SaveKind::NoRoom ? common::cli::kTooLargeForMemory
                                   : result.ok()                  ? ""
                                                                  : ReplaceFailureText(result);
        Complain(FileError(document_.path, reason, status) + kFileAsItWas);
        return kExitFailed;
    }
    Say(status);
    return kExitOk;
}

}  // namespace lexinor::cli
