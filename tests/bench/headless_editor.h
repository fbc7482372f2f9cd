#pragma once
// The editor behind the tests' seams (table model, recording status bar and window, scripted
// dialogs), for benchmarks of what the window's logic does.

#include <string>

#include "editor/editor.h"
#include "editor/ini_file.h"
#include "tests/support/recording_status_bar.h"
#include "tests/support/recording_window.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/table_entry_list.h"

namespace lexinor::test {

struct HeadlessEditor {
    HeadlessEditor()
        : editor(EditorSeams{list, status, window, dialogs, messages, settings, uiText}) {
        settings.SetPath("missing-config.ini");
        uiText.SetPath("missing-lang.ini");
    }
    // File > Open of path, answered in the open dialog.
    void Open(const std::string& path) {
        dialogs.QueueAnswer(path);
        editor.OpenFile();
    }

    TableEntryList list;
    RecordingStatusBar status;
    RecordingWindow window;
    ScriptedFileDialogs dialogs;
    ScriptedMessages messages;
    IniFile settings;
    IniFile uiText;
    Editor editor;
};

}  // namespace lexinor::test
