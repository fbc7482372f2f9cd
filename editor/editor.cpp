#include "editor/editor.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <exception>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "core/labels.h"
#include "platform/file_functions.h"
#include "platform/update_lock.h"

using common::FileFilter;
using common::GetExeDirectory;
using common::kOfnFileMustExist;

namespace lexinor {
namespace {

constexpr uint32_t kOpenFlags = kOfnFileMustExist;

}  // namespace

void Editor::CloseFile() {
    EntryList& list = seams_.list;
    document.Clear();
    seams_.window.SetTitle(kTitle);
    if (list.GetRowCount() > 0) {
        list.SetRedraw(false);
        list.DeleteAllRows();
        list.SetRedraw(true);
    }
    seams_.window.SetEditText({});
    seams_.window.EnableApply(false);
    // The edit box no longer holds any entry's text.
    entrySelected_ = false;
    selectedId_.clear();
    if (documentOpen) {
        seams_.status.SetText(GetUiText("Info_FileClosed"), 0);
        documentOpen = false;
    }
    seams_.status.SetText({}, 1);
    seams_.status.SetText({}, 2);
    seams_.window.SetDocumentMenus(false);
}

void Editor::ListEntries() {
    EntryList& list = seams_.list;
    const LanguageFileView view(document.fileBytes);
    // An accepted file holds its whole entry table, so the count fits a row number.
    const auto count = static_cast<int>(document.EntryCount());
    std::string text;
    for (int i = 0; i < count; ++i) {
        const auto entry = static_cast<uint32_t>(i);
        list.InsertRow(std::to_string(i + 1), i);
        ShownTextOf(view.Text(entry), Table(), text);
        list.SetCellText(text, kColumnValue, i);
        list.SetCellText(HashText(view.Entry(entry).hash), kColumnLabel, i);
    }
    list.AutoSizeColumns();
}

void Editor::OpenFile() {
    CloseFile();
    const std::string path = seams_.dialogs.ChooseOpenFile(
        seams_.mainWindow, FileFilter{"Language (*.bin)", "*.bin"}, "bin", kOpenFlags, "");
    if (path.empty()) {
        return;
    }
    const LanguageFileCheck check = document.Read(path);
    if (check != LanguageFileCheck::Accepted) {
        std::string text = GetUiText(std::string(MessageKeyOf(check)));
        if (check == LanguageFileCheck::WrongVersion) {
            text += kWrongVersionSuffix;
        }
        // The title and a later open's question still name the file that was refused.
        document.path = path;
        seams_.status.SetText(text, 0);
        return;
    }
    seams_.window.SetTitle(document.path + kTitleSuffix);

    EntryList& list = seams_.list;
    list.SetRedraw(false);
    try {
        ListEntries();
    } catch (const std::exception&) {
        // No room for the rows: refused as a file that cannot be read, with nothing half-listed.
        list.SetRedraw(true);
        CloseFile();
        document.path = path;
        seams_.status.SetText(GetUiText("Error_InvalidSize"), 0);
        return;
    }
    // The rows hold the texts now; a save takes nothing else from the pool, and the labels
    // find the room it leaves.
    try {
        document.DropTextPool();
    } catch (const std::exception&) {
        // No room for the smaller copy: the whole file serves the save as well.
    }
    LoadLabels();
    list.SetRedraw(true);

    seams_.status.SetText(GetUiText("Info_Loaded"), 0);
    seams_.status.SetText(GetUiText("Records") + ": " + std::to_string(document.EntryCount()), 2);
    documentOpen = true;
    seams_.window.SetDocumentMenus(true);
    seams_.window.EnableApply(true);
}

void Editor::LoadLabels() {
    if (!document.HasLabels()) {
        return;
    }
    try {
        // Rows whose label lies outside the file keep their hash. The names are set at once, as
        // views into the file's bytes: one by one, each would leave the row's hash behind.
        const std::vector<uint8_t> bytes = document.ReadLabels();
        const LanguagePositions positions = document.Positions();
        std::vector<CellText> labels;
        labels.reserve(document.EntryCount());
        for (uint32_t i = 0; i < document.EntryCount(); ++i) {
            if (const auto name = LabelNameAt(bytes, positions, i)) {
                labels.emplace_back(static_cast<int>(i), *name);
            }
        }
        seams_.list.SetCellTexts(kColumnLabel, labels);
    } catch (const std::exception&) {
        // No room for the labels: the rows not yet given theirs keep their hashes.
    }
    seams_.list.SetColumnWidth(kColumnLabel, 200);
}

bool Editor::LoadCharTable() {
    tableName = seams_.settings.ReadString("Table");
    const std::string folder = tableDirectory.empty() ? GetExeDirectory() : tableDirectory;
    const bool loaded = ReadCharTableFile(folder + tableName, charTable);
    if (loaded) {
        tableLoaded = true;
    }
    return loaded;
}

void Editor::CreateControls() {
    tableLoaded = false;
    charTable.pairCount = kMaxCharPairs;
    std::string text = "Lexinor " + GetUiText("Ready");
    if (LoadCharTable()) {
        text += ", " + GetUiText("LoadedTable") + ": " + tableName;
    }
    seams_.status.SetText(text, 0);
    seams_.window.EnableApply(false);
}

bool Editor::SaveFile() {
    EntryList& list = seams_.list;
    SaveOutcome saved;
    try {
        list.SortByColumn(kColumnId, true, true);
        // Another program may be replacing the file: wait for it rather than write over its
        // change, and when it goes on past the wait, change nothing.
        const common::UpdateLock lock = common::LockForUpdate(document.path);
        if (!lock.ok()) {
            seams_.status.SetText(
                GetUiText(lock.status() == common::LockStatus::Held ? "Error_SaveInUse"
                                                                    : "Error_SaveFailed"),
                0);
            return false;
        }
        // Row i holds entry i now; a missing row gives the empty text. The texts are read from
        // the list as the image is built rather than copied out all at once beside it.
        saved = document.Save(
            [&list](uint32_t entry, std::string& text) {
                text = list.GetCellText(kColumnValue, static_cast<int>(entry));
            },
            Table());
    } catch (const std::exception&) {
        saved.kind = SaveKind::NoRoom;  // no room for the texts: nothing was written
    }
    seams_.status.SetText(GetUiText(std::string(MessageKeyOf(saved.kind))), 0);
    if (!saved.Saved()) {
        return false;
    }
    documentChanged = false;
    return true;
}

void Editor::SelectEntry(int row) {
    selectedRow = row;
    selectedId_ = seams_.list.GetCellText(kColumnId, row);
    entrySelected_ = row >= 0 && row < seams_.list.GetRowCount();
    seams_.window.SetEditText(seams_.list.GetCellText(kColumnValue, row));
}

int Editor::RowOfSelectedEntry() const {
    if (!entrySelected_) {
        return -1;
    }
    const EntryList& list = seams_.list;
    if (selectedRow < list.GetRowCount() &&
        list.GetCellText(kColumnId, selectedRow) == selectedId_) {
        return selectedRow;
    }
    // The rows moved (a sort, an import): find the entry by its ID; when no single row
    // holds it, no row is the one the text was taken from.
    int found = -1;
    for (int r = 0; r < list.GetRowCount(); ++r) {
        if (list.GetCellText(kColumnId, r) == selectedId_) {
            if (found >= 0) {
                return -1;
            }
            found = r;
        }
    }
    return found;
}

void Editor::ApplyEdit() {
    documentChanged = true;
    const int row = RowOfSelectedEntry();
    if (row >= 0) {
        seams_.list.SetCellText(seams_.window.GetEditText(), kColumnValue, row);
    }
}

bool Editor::ConfirmDiscardChanges() {
    if (!documentChanged) {
        return true;
    }
    documentChanged = false;
    if (seams_.messages.AskYesNo(seams_.mainWindow, GetUiText("QuestionSaveChanges")) &&
        !SaveFile()) {
        // Yes means save: when it failed, keep the changes and stop the discarding action.
        documentChanged = true;
        return false;
    }
    return true;
}

}  // namespace lexinor
