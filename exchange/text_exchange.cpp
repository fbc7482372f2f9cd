/*
 * Runs the export and import of the editor's rows as a text file. The dialog versions ask for a
 * path and hand it to the path versions, which do the transfer and show the outcome as a status
 * text. An import replaces all rows.
 */
#include "exchange/text_exchange.h"

namespace lexinor {
namespace {

const FileFilter kTextFilter{"TextFiles (*.txt)", "*.txt"};

void Report(Editor& editor, const char* key) {
    editor.Seams().status.SetText(editor.GetUiText(key), 0);
}

}  // namespace

int ExportTextsTo(Editor& editor, const std::string& path) {
    const int result = WriteListAsText(editor.Seams().list, path);
    // An empty list (-1) and an unwritable file (-2) show the same error; only the returned number
    // tells them apart.
    Report(editor, result == 0 ? "Info_TextSaveOK" : "Error_SaveFailed");
    return result;
}

bool ImportTextsFrom(Editor& editor, const std::string& path) {
    Report(editor, "Working_LoadingText");
    // Emptied before reading, so a file that cannot be read leaves no stale rows behind.
    editor.Seams().list.DeleteAllRows();
    if (!ReadListFromText(editor.Seams().list, path)) {
        Report(editor, "Error_LoadingTextFailed");
        return false;
    }
    Report(editor, "Info_LoadingTextOK");
    editor.documentChanged = true;
    return true;
}

void ImportTextsFromBytes(Editor& editor, std::span<const uint8_t> bytes) {
    Report(editor, "Working_LoadingText");
    editor.Seams().list.DeleteAllRows();
    ReadListFromBytes(editor.Seams().list, bytes);
    Report(editor, "Info_LoadingTextOK");
    editor.documentChanged = true;
}

bool ExportTexts(Editor& editor) {
    const EditorSeams& seams = editor.Seams();
    const std::string path =
        seams.dialogs.ChooseSaveFile(seams.mainWindow, kTextFilter, "txt", kOfnExplorer, true);
    if (path.empty()) {
        return false;
    }
    // The status text already shows a failure, so true means only that a path was chosen.
    static_cast<void>(ExportTextsTo(editor, path));
    return true;
}

bool ImportTexts(Editor& editor) {
    const EditorSeams& seams = editor.Seams();
    const std::string path =
        seams.dialogs.ChooseOpenFile(seams.mainWindow, kTextFilter, "txt", kOfnExplorer, "");
    // Leaving here, before the list is emptied, keeps the present rows.
    if (path.empty()) {
        return false;
    }
    return ImportTextsFrom(editor, path);
}

}  // namespace lexinor
