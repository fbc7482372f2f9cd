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

// The reads an open makes. Replaceable only so that tests can see how much of a file is read.
struct OpenFileFunctions {
    std::optional<common::FileHead> (*readFileHead)(
        const std::string& path, std::span<uint8_t> head) = &common::ReadFileHead;
    int32_t (*readFileBytes)(const std::string& path, uint8_t* buffer, int32_t count,
                             int32_t offset) = &common::ReadFileBytes;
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
    // Labels.bin beside the document, whole; empty when it cannot be read.
    [[nodiscard]] std::vector<uint8_t> ReadLabelsFile() const;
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
    std::string documentPath;
    // The file as read; once its entries are listed, only what a save takes from it (the
    // bytes before the pool and the trailing data).
    std::vector<uint8_t> fileBytes;
    uint32_t fileSize = 0;  // the length of the file as read
    LanguageFileHeader header;
    int32_t selectedRow = 0;
    uint64_t tablePos = 0;
    uint64_t poolPos = 0;
    // How the last save's write went, for callers that name the system's reason.
    common::ReplaceResult lastSaveResult;
    bool documentOpen = false;
    bool documentChanged = false;
    OpenFileFunctions openFunctions;

    // The file read whole into fileBytes once its header passed, as an open reads it but
    // without listing it; the refusal otherwise.
    [[nodiscard]] LanguageFileCheck ReadDocument(const std::string& path);

private:
    // One row per entry, labels included.
    void ListEntries();
    // The save itself; SaveFile turns a failed allocation into its failure message.
    [[nodiscard]] bool WriteDocument();

    // The row that holds the entry last activated, or -1 when it is gone.
    [[nodiscard]] int RowOfSelectedEntry() const;

    EditorSeams seams_;
    // The ID cell of the row last activated; Apply follows this entry when rows have moved.
    std::string selectedId_;
    bool entrySelected_ = false;
};

}  // namespace lexinor
