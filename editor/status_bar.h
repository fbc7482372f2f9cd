#pragma once
// The three-part status bar: the channel through which the editor reports.

#include <string>

namespace lexinor {

class StatusBar {
public:
    virtual ~StatusBar() = default;
    virtual void SetText(const std::string& text, int part) = 0;
};

}  // namespace lexinor
