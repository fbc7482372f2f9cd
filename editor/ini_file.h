#pragma once
// One INI file and one section of it, with the system's private-profile rules: names match
// without regard to case, values are trimmed and lose enclosing quotes, at most 255
// characters of a value are read, and a write creates the file and the section.

#include <string>

#include "platform/exe_directory.h"
#include "platform/profile.h"

namespace lexinor {

inline constexpr const char* kStringError = "String error";

class IniFile {
public:
    // path := common::GetExeDirectory() + fileName.
    void SetFile(const std::string& fileName);
    // A full path, for tests that keep their settings in a folder of their own.
    void SetPath(const std::string& path) { path_ = path; }
    void SetSection(const std::string& section) { section_ = section; }

    [[nodiscard]] std::string ReadString(const std::string& key, const std::string& fallback) const;
    [[nodiscard]] std::string ReadString(const std::string& key) const {
        return ReadString(key, kStringError);
    }
    [[nodiscard]] bool WriteString(const std::string& key, const std::string& value);

    [[nodiscard]] const std::string& Path() const { return path_; }
    [[nodiscard]] const std::string& Section() const { return section_; }

private:
    std::string path_;
    std::string section_;
};

}  // namespace lexinor
