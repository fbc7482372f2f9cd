#pragma once
// An editor behind headless seams in a temporary folder, driven through the dispatcher the
// way a user drives the window: command ids, list notifications, scripted dialogs and answers.

#include <new>
#include <string>
#include <vector>

#include "editor/dispatcher.h"
#include "editor/editor.h"
#include "editor/ini_file.h"
#include "tests/support/recording_status_bar.h"
#include "tests/support/recording_window.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/table_entry_list.h"
#include "tests/unit/test_files.h"

namespace lexinor::test {

// The table model, made to run out of memory on a chosen cell write or on every read.
class FailingEntryList : public TableEntryList {
public:
    // After `after` more writes into column, the next one throws std::bad_alloc, once.
    void FailCellWrite(int column, int after) {
        failColumn_ = column;
        writesLeft_ = after;
    }
    void SetCellText(const std::string& text, int column, int row) override {
        if (column == failColumn_ && writesLeft_-- == 0) {
            failColumn_ = -1;
            throw std::bad_alloc();
        }
        TableEntryList::SetCellText(text, column, row);
    }
    // Cell by cell, so that a write part-way through can fail.
    void SetCellTexts(int column, std::span<const CellText> cells) override {
        EntryList::SetCellTexts(column, cells);
    }
    // Every read of a cell throws std::bad_alloc while on.
    void FailCellReads(bool on) { failReads_ = on; }
    [[nodiscard]] std::string GetCellText(int column, int row) const override {
        if (failReads_) {
            throw std::bad_alloc();
        }
        return TableEntryList::GetCellText(column, row);
    }

private:
    int failColumn_ = -1;
    int writesLeft_ = 0;
    bool failReads_ = false;
};

// Every key the editor looks up, each with a text of its own that differs from its key.
inline const std::vector<std::string>& UiKeys() {
    static const std::vector<std::string> keys = {"Ready",
                                                  "LoadedTable",
                                                  "QuestionSaveChanges",
                                                  "Info_Loaded",
                                                  "Records",
                                                  "Info_FileClosed",
                                                  "Error_InvalidSize",
                                                  "Error_NotSupported",
                                                  "Error_WrongVersion",
                                                  "Info_SaveOK",
                                                  "Info_SaveOKNoBackup",
                                                  "Error_SaveFailed",
                                                  "Error_SaveInUse",
                                                  "Error_ProcFailedSize",
                                                  "Error_ProcFailedOffset",
                                                  "Info_TextSaveOK",
                                                  "Working_LoadingText",
                                                  "Info_LoadingTextOK",
                                                  "Error_LoadingTextFailed",
                                                  "Info_EntriesChanged",
                                                  "Info_RowsNotUsed",
                                                  "Error_LoadingTextUtf8",
                                                  "Error_LoadingTextLineEnds"};
    return keys;
}

// The text lang.ini holds for a key.
inline std::string Ui(const std::string& key) {
    return "text of " + key;
}

inline std::string FolderWithSeparator(const TempDir& dir) {
    const std::string probe = dir.File("x");
    return probe.substr(0, probe.size() - 1);
}

class EditorFixture {
public:
    explicit EditorFixture(const std::string& configIni = {})
        : editor(
              EditorSeams{list, status, window, dialogs, messages, settings, uiText, kMainWindow}),
          dispatcher(editor) {
        std::string lang = "[ENG]\r\n";
        for (const auto& key : UiKeys()) {
            lang += key + "=" + Ui(key) + "\r\n";
        }
        WriteBytes(dir.File("lang.ini"), Bytes(lang));
        if (!configIni.empty()) {
            WriteBytes(dir.File("config.ini"), Bytes(configIni));
        }
        settings.SetPath(dir.File("config.ini"));
        settings.SetSection("config");
        uiText.SetPath(dir.File("lang.ini"));
        uiText.SetSection("ENG");
        editor.tableDirectory = FolderWithSeparator(dir);
        editor.CreateControls();
    }

    // File > Open with the path chosen in the dialog (empty: cancelled).
    void Open(const std::string& path) {
        dialogs.QueueAnswer(path);
        EXPECT_TRUE(dispatcher.OnCommand(kCommandOpen));
    }
    // Writes bytes to a file of the folder and opens it.
    std::string OpenBytes(const std::vector<uint8_t>& bytes, const std::string& name = "lang.bin") {
        const std::string path = dir.File(name);
        WriteBytes(path, bytes);
        Open(path);
        return path;
    }
    // A double click on a row.
    void Activate(int row) {
        list.SetSelectionMark(row);
        dispatcher.OnItemActivate();
    }
    // Types a text into the edit box and presses Apply.
    void Apply(const std::string& text) {
        window.TypeEditText(text);
        EXPECT_TRUE(dispatcher.OnCommand(kCommandApply));
    }
    void Save() { EXPECT_TRUE(dispatcher.OnCommand(kCommandSave)); }

    [[nodiscard]] std::vector<std::string> Column(int column) const {
        std::vector<std::string> out;
        for (int r = 0; r < list.GetRowCount(); ++r) {
            out.push_back(list.GetCellText(column, r));
        }
        return out;
    }

    static inline common::WindowHandle const kMainWindow =
        reinterpret_cast<common::WindowHandle>(0x1234);

    TempDir dir;
    FailingEntryList list;
    RecordingStatusBar status;
    RecordingWindow window;
    ScriptedFileDialogs dialogs;
    ScriptedMessages messages;
    IniFile settings;
    IniFile uiText;
    Editor editor;
    Dispatcher dispatcher;
};

// The first example of the language file format: tableOffset 16, four uninterpreted bytes,
// the hashes 31 and 160 with the texts A and BC; 45 bytes.
inline std::vector<uint8_t> TwoEntryExample() {
    return {0x00, 0x90, 0x03, 0x00, 45, 0,    0,    0,    16,   0,  0,   0, 2,   0,   0,
            0,    16,   0,    0,    0,  0xAA, 0xBB, 0xCC, 0xDD, 31, 0,   0, 0,   0,   0,
            0,    0,    160,  0,    0,  0,    2,    0,    0,    0,  'A', 0, 'B', 'C', 0};
}

}  // namespace lexinor::test
