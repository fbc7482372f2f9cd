/*
 * Binds string reads and writes to one stored path and section, which must both be set beforehand,
 * and leaves the file handling to the platform's profile functions.
 */
#include "editor/ini_file.h"

using common::GetExeDirectory;
using common::ReadProfileString;
using common::WriteProfileString;

namespace lexinor {

void IniFile::SetFile(const std::string& fileName) {
    path_ = GetExeDirectory() + fileName;
}

std::string IniFile::ReadString(const std::string& key, const std::string& fallback) const {
    return ReadProfileString(section_, key, fallback, path_);
}

bool IniFile::WriteString(const std::string& key, const std::string& value) {
    return WriteProfileString(section_, key, value, path_);
}

}  // namespace lexinor
