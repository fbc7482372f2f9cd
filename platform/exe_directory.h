#pragma once
// The folder of the running program, where it finds the files it ships with.

#include <string>

namespace common {

// The running executable's folder, ending with the path separator ('\' on Windows).
[[nodiscard]] std::string GetExeDirectory();

}  // namespace common
