#include "tools/lexinor_cli/session.h"

#include <filesystem>

#include "core/char_table.h"
#include "core/language_file.h"
#include "editor/commands.h"
#include "platform/file_functions.h"

using common::FileExists;
using common::GetExeDirectory;
using common::ReplaceResult;

namespace lexinor::cli {

Session::Session()
    : editor_(EditorSeams{list_, status_, window_, dialogs_, messages_, settings_, uiText_}),
      dispatcher_(editor_) {
    settings_.SetFile("config.ini");
    settings_.SetSection("config");
    uiText_.SetFile("lang.ini");
    uiText_.SetSection(settings_.ReadString("Lang", "ENG"));
    editor_.CreateControls();
}

bool Session::Configure(const GlobalOptions& options) {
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
    editor_.tableName = name;
    editor_.tableLoaded = false;
    editor_.charTable = CharTable{};
    if (!ReadCharTableFile(path, editor_.charTable)) {
        Complain("cannot read the character table " + FileError(path, ReadProblem(path)));
        return false;
    }
    editor_.tableLoaded = true;
    return true;
}

bool Session::Open(const std::string& path) {
    dialogs_.QueueAnswer(path);
    static_cast<void>(dispatcher_.OnCommand(kCommandOpen));
    return editor_.documentOpen || Fail(path);
}

bool Session::Read(const std::string& path) {
    LanguageFileCheck check = LanguageFileCheck::InvalidSize;
    try {
        check = editor_.ReadDocument(path);
    } catch (const std::exception&) {
        // No room for the file: refused as Open refuses it.
    }
    if (check == LanguageFileCheck::Accepted) {
        editor_.documentPath = path;
        editor_.header = ReadLanguageHeader(editor_.fileBytes);
        const LanguagePositions positions = PositionsOf(editor_.header);
        editor_.tablePos = positions.tablePos;
        editor_.poolPos = positions.poolPos;
        return true;
    }
    std::string text = editor_.GetUiText(std::string(MessageKeyOf(check)));
    if (check == LanguageFileCheck::WrongVersion) {
        text += kWrongVersionSuffix;
    }
    Complain(FileError(path, ReadProblem(path), text));
    return false;
}

bool Session::Fail(const std::string& path) {
    Complain(FileError(path, ReadProblem(path), status_.Part(0)));
    return false;
}

int Session::Save() {
    editor_.lastSaveResult = {};
    if (!editor_.SaveFile()) {
        const ReplaceResult& result = editor_.lastSaveResult;
        Complain(FileError(editor_.documentPath, result.ok() ? "" : ReplaceFailureText(result),
                           status_.Part(0)) +
                 "; the file is as it was");
        return kExitFailed;
    }
    ReportStatus();
    return kExitOk;
}

}  // namespace lexinor::cli
