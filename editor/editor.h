#pragma once
// The editor object: the open document, the character table, and the seams through which
// it reaches the window. One instance for the whole run.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/file_dialogs.h"
#include "common/messages.h"
#include "core/char_table.h"
#include "core/document.h"
#include "core/language_file.h"
#include "editor/entry_list.h"
#include "editor/ini_file.h"
#include "editor/main_window_view.h"
#include "editor/status_bar.h"
#include "editor/ui_text.h"
#include "platform/file_functions.h"

namespace lexinor {

inline constexpr const char* kTitle = "Lexinor by Corvane";
inline constexpr const char* kTitleSuffix = " - Lexinor by Corvane";

// What the editor talks to; all owned elsewhere and alive as long as the editor.
struct EditorSeams {
    EntryList& list;
    StatusBar& status;
    MainWindowView& window;
    common::FileDialogs& dialogs;
    common::Messages& messages;
    IniFile& settings;
    IniFile& uiText;
    common::WindowHandle mainWindow = nullptr;  // owner of the dialogs and the question
};

class Editor {
public:
    explicit Editor(EditorSeams seams) : seams_(seams) {}

    [[nodiscard]] std::string GetUiText(const std::string& key) const {
        return ReadUiText(seams_.uiText, key);
    }
    [[nodiscard]] const EditorSeams& Seams() const { return seams_; }

    // Document.
    void OpenFile();
    void CloseFile();
    [[nodiscard]] bool SaveFile();

    // Character table, labels, edit panel.
    [[nodiscard]] bool LoadCharTable();
    void LoadLabels();
    void CreateControls();  // the platform-free part: table, start-up status, Apply disabled
    void SelectEntry(int row);
    void ApplyEdit();

    // Offers to save unsaved changes; false only when the user chose Yes and the save failed.
    [[nodiscard]] bool ConfirmDiscardChanges();

    // Fields.
    // The folder the character table is looked for in; empty for GetExeDirectory().
    std::string tableDirectory;
    std::string tableName;
    bool tableLoaded = false;
    CharTable charTable;
    // The open file: its path, its bytes (once its entries are listed, only what a save takes
    // from them: the bytes before the pool and the trailing data), header and positions.
    LanguageDocument document;
    int32_t selectedRow = 0;
    bool documentOpen = false;
    bool documentChanged = false;

    // The table the texts go through, or null.
    [[nodiscard]] const CharTable* Table() const { return tableLoaded ? &charTable : nullptr; }

private:
    // One row per entry, labels included.
    void ListEntries();

    // The row that holds the entry last activated, or -1 when it is gone.
    [[nodiscard]] int RowOfSelectedEntry() const;

    EditorSeams seams_;
    // The ID cell of the row last activated; Apply follows this entry when rows have moved.
    std::string selectedId_;
    bool entrySelected_ = false;
};

}  // namespace lexinor
