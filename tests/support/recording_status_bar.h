#pragma once
// A status bar that keeps what each part shows and every write in order.

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "editor/status_bar.h"

namespace lexinor {

class RecordingStatusBar : public StatusBar {
public:
    void SetText(const std::string& text, int part) override {
        history_.emplace_back(part, text);
        if (part >= 0 && part < static_cast<int>(parts_.size())) {
            parts_[static_cast<std::size_t>(part)] = text;
        }
    }

    [[nodiscard]] const std::string& Part(int part) const {
        return parts_.at(static_cast<std::size_t>(part));
    }
    [[nodiscard]] const std::vector<std::pair<int, std::string>>& History() const {
        return history_;
    }

private:
    std::array<std::string, 3> parts_;
    std::vector<std::pair<int, std::string>> history_;
};

}  // namespace lexinor
