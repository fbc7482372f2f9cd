#pragma once
// The private-profile functions: one key of one section of an INI file.

#include <string>

namespace common {

// Per platform: GetPrivateProfileStringA / WritePrivateProfileStringA on Windows, a portable
// reader and writer with the same observable rules elsewhere.
[[nodiscard]] std::string ReadProfileString(const std::string& section, const std::string& key,
                                            const std::string& fallback, const std::string& path);
[[nodiscard]] bool WriteProfileString(const std::string& section, const std::string& key,
                                      const std::string& value, const std::string& path);

}  // namespace common
