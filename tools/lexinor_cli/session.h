#pragma once
// One language file for a command, read and saved through the document core with the
// settings the editor starts with: config.ini and lang.ini beside the executable, and the
// character table that config.ini names.
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/char_table.h"
#include "core/document.h"
#include "editor/ini_file.h"
#include "platform/update_lock.h"
#include "tools/cli_common/too_large.h"
#include "tools/lexinor_cli/cli.h"
#include "tools/lexinor_cli/terminal_text.h"

namespace lexinor::cli {

class Session {
public:
    Session();

    // Applies the global options; false (with a message) when the --table file cannot be read.
    [[nodiscard]] bool Configure(const GlobalOptions& options);

    // Reads and tests the file as the editor's open does and gives its texts as rows; false
    // with a message naming the file and the cause when it is refused. Without labels, the
    // Label cells show the hashes.
    enum class Labels { Read, Skip };
    [[nodiscard]] bool Open(const std::string& path, Labels labels = Labels::Read);

    // Reads and tests the file as Open does, without its rows or labels.
    [[nodiscard]] bool Read(const std::string& path);

    // Open under the file's update lock, held until this session ends, so that the read,
    // change and save of a writing command is one step: another run changing the file is
    // waited for. A file that cannot be read is refused as Open refuses it, without a lock
    // file beside it. False (with a message) when it cannot be had.
    [[nodiscard]] bool OpenForUpdate(const std::string& path, Labels labels = Labels::Read);

    // Saves the rows' texts with a .bak; reports and returns the exit code.
    [[nodiscard]] int Save();

    // A UI text as the terminal is to see it; lang.ini holds it in the code page.
    [[nodiscard]] std::string UiText(const std::string& key) const {
        return ForTerminal(encoding_, uiText_.ReadString(key));
    }
    // The same as lang.ini holds it, for a text that is converted whole later.
    [[nodiscard]] std::string UiTextAsIs(const std::string& key) const {
        return uiText_.ReadString(key);
    }
    // The global --encoding and --codepage, or the command's own where it has them.
    [[nodiscard]] const Encoding& encoding() const { return encoding_; }
    void UseEncoding(const Encoding& encoding) { encoding_ = encoding; }
    // A text argument in the file's code page (FromTerminal); the problem, or the empty text.
    [[nodiscard]] std::string TakeArgument(const std::string& what, std::string& text) const {
        return FromTerminal(encoding_, arguments_, what, text);
    }

    [[nodiscard]] LanguageDocument& document() { return document_; }
    [[nodiscard]] DocumentRows& rows() { return *rows_; }
    [[nodiscard]] const CharTable* table() const { return tableLoaded_ ? &charTable_ : nullptr; }
    [[nodiscard]] const std::string& tableName() const { return tableName_; }
    // The character table file this session read (or tried to), an input no output may land on.
    [[nodiscard]] const std::string& tablePath() const { return tablePath_; }
    // Labels.bin's bytes as Open read them; empty without one.
    [[nodiscard]] const std::vector<uint8_t>& labels() const { return labels_; }
    [[nodiscard]] bool labelsByPosition() const { return labelsByPosition_; }

    // How many entries Labels.bin names, of how many, and the line that says so on standard
    // error when some are named by their hash.
    static std::string LabelsCount(uint32_t named, uint32_t entries);
    static void SayLabelsMissing(const std::string& path, uint32_t named, uint32_t entries);

private:
    common::UpdateLock lock_;
    IniFile settings_;
    IniFile uiText_;
    std::string tableName_;
    std::string tablePath_;
    bool tableLoaded_ = false;
    CharTable charTable_;
    // What the editor's status bar says before any open.
    std::string readyText_;
    LanguageDocument document_;
    std::vector<uint8_t> labels_;
    bool labelsByPosition_ = false;
    Encoding encoding_;
    const ArgumentForms* arguments_ = nullptr;
    std::unique_ptr<DocumentRows> rows_;
};

// Takes the update lock of an existing language file that a command is about to replace, for
// the life of lock; false with a message naming the file when another run held it for the
// whole wait or the lock cannot be made (the save's failure wording, then unchanged).
// Standard output and a file that is not there yet take none.
[[nodiscard]] bool LockOutput(const std::string& path, const Session& session,
                              common::UpdateLock& lock, const std::string& unchanged = {});

// Test seam: with LEXINOR_TEST_PAUSE_BEFORE_SAVE_MS set, a writing command waits that long
// between its read and its write, so that tests can make two runs meet there.
void PauseBeforeSaveForTesting();

// Runs body on a fresh session configured with the global options; sets the exit code. An
// allocation that fails once a file is open is about that file, unless body named another.
template <typename Body>
void RunCommand(CliContext& context, Body body) {
    Session session;
    try {
        context.exitCode = session.Configure(context.options) ? body(session) : kExitFailed;
    } catch (const common::cli::FileTooLarge&) {
        throw;
    } catch (const std::bad_alloc&) {
        if (session.document().path.empty()) {
            throw;
        }
        throw common::cli::FileTooLarge(session.document().path);
    }
}

}  // namespace lexinor::cli
