#pragma once
// Why a file cannot be read or written, in the system's own terms, for messages that name the cause.
// Implemented in platform/posix/ and platform/win32/.

#include <string>

namespace common {

// The errno (POSIX) or GetLastError() (Windows) code of opening path for reading as a file,
// 0 when it opens (SystemErrorText gives its words); a folder gives the code the system gives for
// it (EISDIR, ERROR_ACCESS_DENIED).
[[nodiscard]] int QueryReadProblem(const std::string& path);

// The same for opening path for writing (a read-only file gives EACCES or
// ERROR_ACCESS_DENIED); nothing is written.
[[nodiscard]] int QueryWriteProblem(const std::string& path);

}  // namespace common
