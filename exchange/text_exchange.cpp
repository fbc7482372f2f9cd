#include "exchange/text_exchange.h"

namespace lexinor {
namespace {

const FileFilter kTextFilter{"TextFiles (*.txt)", "*.txt"};

void Report(Editor& editor, const char* key) {
    editor.Seams().status.SetText(editor.GetUiText(key), 0);
}

}  // namespace

bool ExportTexts(Editor& editor) {
    const EditorSeams& seams = editor.Seams();
    const std::string path =
        seams.dialogs.ChooseSaveFile(seams.mainWindow, kTextFilter, "txt", kOfnExplorer, true);
    if (path.empty()) {
        return false;
    }
    Report(editor, WriteListAsText(seams.list, path) == 0 ? "Info_TextSaveOK" : "Error_SaveFailed");
    return true;
}

bool ImportTexts(Editor& editor) {
    const EditorSeams& seams = editor.Seams();
    const std::string path =
        seams.dialogs.ChooseOpenFile(seams.mainWindow, kTextFilter, "txt", kOfnExplorer, "");
    if (path.empty()) {
        return false;
    }
    Report(editor, "Working_LoadingText");
    seams.list.DeleteAllRows();
    if (!ReadListFromText(seams.list, path)) {
        Report(editor, "Error_LoadingTextFailed");
        return false;
    }
    Report(editor, "Info_LoadingTextOK");
    editor.documentChanged = true;
    return true;
}

}  // namespace lexinor
