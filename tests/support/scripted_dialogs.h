#pragma once
// Scripted stand-ins for the dialogs and message boxes: answers are queued by the test (or the
// command-line tool) and every call is recorded.

#include <deque>
#include <string>
#include <vector>

#include "common/file_dialogs.h"
#include "common/messages.h"

namespace lexinor {

struct FileDialogCall {
    bool save = false;
    common::WindowHandle owner = nullptr;
    common::FileFilter filter;
    std::string defaultExtension;
    uint32_t flags = 0;  // as the system dialog would get them (with OFN_OVERWRITEPROMPT added)
    std::string initialDirectory;
};

class ScriptedFileDialogs : public common::FileDialogs {
public:
    // The next dialog returns path; an empty path stands for a cancelled dialog.
    void QueueAnswer(std::string path) { answers_.push_back(std::move(path)); }

    std::string ChooseOpenFile(common::WindowHandle owner, const common::FileFilter& filter,
                               const std::string& defaultExtension, uint32_t flags,
                               const std::string& initialDirectory) override {
        calls_.push_back({false, owner, filter, defaultExtension, flags, initialDirectory});
        return Next();
    }
    std::string ChooseSaveFile(common::WindowHandle owner, const common::FileFilter& filter,
                               const std::string& defaultExtension, uint32_t flags,
                               bool confirmOverwrite) override {
        calls_.push_back({true, owner, filter, defaultExtension,
                          confirmOverwrite ? (flags | common::kOfnOverwritePrompt) : flags, {}});
        return Next();
    }

    [[nodiscard]] const std::vector<FileDialogCall>& Calls() const { return calls_; }
    [[nodiscard]] std::size_t Pending() const { return answers_.size(); }

private:
    // With no answer queued the dialog behaves as cancelled.
    std::string Next() {
        if (answers_.empty()) {
            return {};
        }
        std::string path = std::move(answers_.front());
        answers_.pop_front();
        return path;
    }

    std::deque<std::string> answers_;
    std::vector<FileDialogCall> calls_;
};

class ScriptedMessages : public common::Messages {
public:
    void QueueAnswer(bool yes) { answers_.push_back(yes); }

    void ShowMessage(const std::string& text) override { shown_.push_back(text); }
    bool AskYesNo(common::WindowHandle owner, const std::string& text) override {
        questions_.push_back(text);
        lastOwner_ = owner;
        if (answers_.empty()) {
            return false;
        }
        const bool yes = answers_.front();
        answers_.pop_front();
        return yes;
    }

    [[nodiscard]] const std::vector<std::string>& Shown() const { return shown_; }
    [[nodiscard]] const std::vector<std::string>& Questions() const { return questions_; }
    [[nodiscard]] common::WindowHandle LastOwner() const { return lastOwner_; }

private:
    std::deque<bool> answers_;
    std::vector<std::string> shown_;
    std::vector<std::string> questions_;
    common::WindowHandle lastOwner_ = nullptr;
};

}  // namespace lexinor
