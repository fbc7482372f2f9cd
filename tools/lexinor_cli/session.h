#pragma once
// The editor behind headless seams, started as the editor starts: config.ini and lang.ini
// beside the executable. Commands drive it the way a user drives the window.
#include <string>

#include "editor/dispatcher.h"
#include "editor/editor.h"
#include "editor/ini_file.h"
#include "headless/recording_status_bar.h"
#include "headless/recording_window.h"
#include "headless/scripted_dialogs.h"
#include "headless/table_entry_list.h"
#include "tools/lexinor_cli/cli.h"

namespace lexinor::cli {

class Session {
public:
    Session();

    // Applies the global options; false (with a message) when the --table file cannot be read.
    [[nodiscard]] bool Configure(const GlobalOptions& options);

    // File > Open with the path as the dialog's answer; false with a message naming the file
    // and the cause when no document opened.
    [[nodiscard]] bool Open(const std::string& path);

    // Reads and tests the file as File > Open does, without listing its entries; false with
    // the message Open would give when it is refused.
    [[nodiscard]] bool Read(const std::string& path);

    // File > Save; reports and returns the exit code.
    [[nodiscard]] int Save();

    // Status part 0 on standard error, naming the file; always false.
    bool Fail(const std::string& path);
    void ReportStatus() { Say(status_.Part(0)); }

    [[nodiscard]] std::string UiText(const std::string& key) const {
        return editor_.GetUiText(key);
    }

    Editor& editor() { return editor_; }
    TableEntryList& list() { return list_; }
    Dispatcher& dispatcher() { return dispatcher_; }
    RecordingWindow& window() { return window_; }

private:
    TableEntryList list_;
    RecordingStatusBar status_;
    RecordingWindow window_;
    ScriptedFileDialogs dialogs_;
    ScriptedMessages messages_;
    IniFile settings_;
    IniFile uiText_;
    Editor editor_;
    Dispatcher dispatcher_;
};

// Runs body on a fresh session configured with the global options; sets the exit code.
template <typename Body>
void RunCommand(CliContext& context, Body body) {
    Session session;
    context.exitCode = session.Configure(context.options) ? body(session) : kExitFailed;
}

}  // namespace lexinor::cli
