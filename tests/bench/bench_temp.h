#pragma once
// A place in the temporary folder that is this process's own: benchmarks run at the same time
// by several people must not rewrite each other's files.

#include <filesystem>
#include <string>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace lexinor::test {

inline std::filesystem::path BenchTempPath(const std::string& name) {
#ifdef _WIN32
    const int pid = _getpid();
#else
    const int pid = static_cast<int>(getpid());
#endif
    return std::filesystem::temp_directory_path() / (name + "-" + std::to_string(pid));
}

}  // namespace lexinor::test
