/*
 * Moves the open document's texts between the entry list and a text file, and reports the outcome
 * in the status bar. The menu commands only ask for a path and pass it on. An import runs in
 * stages: read the file, plan the changes against the list, then apply them. Failures in the first
 * two stages leave the list untouched; only the last stage can leave it partly changed.
 */
#include "editor/text_commands.h"

#include <exception>

#include "exchange/text_exchange.h"
#include "exchange/text_import.h"

using common::FileFilter;
using common::kOfnExplorer;

namespace lexinor {
namespace {

const FileFilter kTextFilter{"TextFiles (*.txt)", "*.txt"};

void Report(Editor& editor, const char* key) {
    editor.Seams().status.SetText(editor.GetUiText(key), 0);
}

}  // namespace

int ExportTextsTo(Editor& editor, const std::string& path) {
    const int result = WriteListAsText(editor.Seams().list, path);
    Report(editor, result == 0 ? "Info_TextSaveOK" : "Error_SaveFailed");
    return result;
}

bool ImportTextsFrom(Editor& editor, const std::string& path) {
    Report(editor, "Working_LoadingText");
    // Read whole before anything changes: a file that cannot be read leaves the texts alone.
    std::vector<uint8_t> bytes;
    if (!ReadTextFile(path, bytes)) {
        Report(editor, "Error_LoadingTextFailed");
        return false;
    }
    return ImportTextsFromBytes(editor, bytes);
}

bool ImportTextsFromBytes(Editor& editor, std::span<const uint8_t> bytes) {
    EntryList& list = editor.Seams().list;
    ImportPlan plan;
    try {
        plan = PlanTextImport(list, bytes);
    } catch (const std::exception&) {
        // No room to read the rows: nothing has changed.
        Report(editor, "Error_LoadingTextFailed");
        return false;
    }
    if (plan.Refused()) {
        Report(editor, plan.refused == ImportProblem::ByteOrderMark ? "Error_LoadingTextUtf8"
                                                                    : "Error_LoadingTextLineEnds");
        return false;
    }
    try {
        ApplyTextImport(list, plan);
    } catch (const std::exception&) {
        // Memory ran out part-way: some texts may have changed.
        list.SetRedraw(true);
        // Set even though it is unknown whether a text was replaced before the failure; otherwise
        // a partial import could be lost without the question about unsaved changes.
        editor.documentChanged = true;
        Report(editor, "Error_LoadingTextFailed");
        return false;
    }
    // An import that changes nothing leaves the flag as it was, so earlier unsaved edits still
    // count.
    if (!plan.changes.empty()) {
        editor.documentChanged = true;
    }
    editor.Seams().status.SetText(ImportSummary(editor, plan.changes.size(), plan.rowsNotUsed), 0);
    return true;
}

std::string ImportSummary(const Editor& editor, std::size_t changed, std::size_t rowsNotUsed) {
    std::string text = editor.GetUiText("Info_LoadingTextOK") + " " +
                       editor.GetUiText("Info_EntriesChanged") + ": " + std::to_string(changed);
    // With 12 changed and 3 unused the text ends in both counts; with 0 unused the second part is
    // left out.
    if (rowsNotUsed > 0) {
        text += ", " + editor.GetUiText("Info_RowsNotUsed") + ": " + std::to_string(rowsNotUsed);
    }
    return text;
}

bool ExportTexts(Editor& editor) {
    const EditorSeams& seams = editor.Seams();
    const std::string path =
        seams.dialogs.ChooseSaveFile(seams.mainWindow, kTextFilter, "txt", kOfnExplorer, true);
    if (path.empty()) {
        return false;
    }
    // A failed write is already shown in the status bar, so true here means only that a path was
    // chosen.
    static_cast<void>(ExportTextsTo(editor, path));
    return true;
}

bool ImportTexts(Editor& editor) {
    const EditorSeams& seams = editor.Seams();
    const std::string path =
        seams.dialogs.ChooseOpenFile(seams.mainWindow, kTextFilter, "txt", kOfnExplorer, "");
    if (path.empty()) {
        return false;
    }
    return ImportTextsFrom(editor, path);
}

}  // namespace lexinor
