#pragma once
// A scripted folder dialog: the test (or the command-line tool) queues the folders to choose.

#include <deque>
#include <string>
#include <vector>

#include "installer/folder_dialog.h"
#include "platform/file_functions.h"

namespace carsetta {

class ScriptedFolderDialog : public FolderDialog {
public:
    // The next dialog chooses folder; like the real dialog, one separator is appended to it.
    // An empty folder, or none queued, stands for a cancelled dialog.
    void QueueFolder(std::string folder) { answers_.push_back(std::move(folder)); }

    std::string ChooseGameFolder(const std::string& prompt) override {
        prompts_.push_back(prompt);
        if (answers_.empty()) {
            return {};
        }
        std::string folder = std::move(answers_.front());
        answers_.pop_front();
        if (folder.empty()) {
            return {};
        }
        return folder + common::kPathSeparator;
    }

    [[nodiscard]] const std::vector<std::string>& Prompts() const { return prompts_; }

private:
    std::deque<std::string> answers_;
    std::vector<std::string> prompts_;
};

}  // namespace carsetta
