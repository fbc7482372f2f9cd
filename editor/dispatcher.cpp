/*
 * Turns command ids and list notifications into calls on the editor and its seams, holding no
 * state of its own but the direction of the next column sort. Actions that would discard the
 * document ask ConfirmDiscardChanges first and do nothing when it returns false.
 */
#include "editor/dispatcher.h"

#include "editor/text_commands.h"

namespace lexinor {

bool Dispatcher::OnCommand(int id) {
    const EditorSeams& seams = editor_.Seams();
    switch (id) {
        case kCommandAbout:
            seams.window.ShowAboutDialog();
            return true;
        case kCommandExit:
            // Goes through OnClose so that leaving by the menu asks the same question as closing
            // the window.
            OnClose();
            return true;
        case kCommandApply:
            editor_.ApplyEdit();
            return true;
        case kCommandSave:
            // The result can be dropped because SaveFile puts its outcome in the status bar
            // itself.
            static_cast<void>(editor_.SaveFile());
            return true;
        case kCommandUpdate:
            seams.window.OpenWebPage(UpdateAddress());
            return true;
        case kCommandPolski:
            SetLanguage("POL", "Polski");
            return true;
        case kCommandEnglish:
            SetLanguage("ENG", "English");
            return true;
        case kCommandOpen:
            // Must be asked before OpenFile, which closes the current document at once, even if
            // the file dialog is then cancelled.
            if (editor_.ConfirmDiscardChanges()) {
                editor_.OpenFile();
            }
            return true;
        case kCommandSaveToFile:
            static_cast<void>(ExportTexts(editor_));
            return true;
        case kCommandLoadFromFile:
            if (editor_.ConfirmDiscardChanges()) {
                static_cast<void>(ImportTexts(editor_));
            }
            return true;
        case kCommandFind:
            seams.window.ShowFindDialog();
            return true;
        default:
            return false;
    }
}

void Dispatcher::OnClose() {
    if (editor_.ConfirmDiscardChanges()) {
        editor_.Seams().window.Destroy();
    }
}

void Dispatcher::OnItemActivate() {
    const EditorSeams& seams = editor_.Seams();
    const int row = seams.list.GetSelectionMark();
    // A negative mark means there is no row to show, so the edit panel and status bar keep their
    // contents.
    if (row < 0) {
        return;
    }
    editor_.SelectEntry(row);
    seams.status.SetText(seams.list.GetCellText(kColumnLabel, row), 1);
}

void Dispatcher::OnColumnClick(int column) {
    const bool numeric = column != kColumnLabel && column != kColumnValue;
    // The direction is shared by all columns: a first click on column 0 sorts descending, and a
    // next click on column 1 sorts ascending. The sort by ID inside SaveFile does not pass through
    // here and leaves the flag alone.
    editor_.Seams().list.SortByColumn(column, numeric, sortAscending_);
    sortAscending_ = !sortAscending_;
}

void Dispatcher::SetLanguage(const char* code, const char* name) {
    // The message is shown whether or not the setting could be written.
    static_cast<void>(editor_.Seams().settings.WriteString("Lang", code));
    editor_.Seams().messages.ShowMessage(std::string("Language set to: ") + name +
                                         "\nRestart application.");
}

std::string Dispatcher::UpdateAddress() const {
    const std::string address = editor_.Seams().settings.ReadString("UpdateUrl", kUpdateUrl);
    // Covers a setting that is present but empty, so the built-in address is opened instead of an
    // empty one.
    return address.empty() ? std::string(kUpdateUrl) : address;
}

}  // namespace lexinor
