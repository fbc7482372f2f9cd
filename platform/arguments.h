#pragma once
// The program's command-line arguments as characters, in UTF-8.

#include <string>
#include <vector>

namespace common {

// One UTF-8 text for each of argv. On POSIX they are argv itself: a terminal's bytes, UTF-8 on
// a UTF-8 terminal. On Windows argv holds each argument in the ANSI code page, which loses the
// characters it lacks; these are the characters of the wide command line. Empty when the two
// do not line up argument for argument, so that no argument is ever taken for another.
[[nodiscard]] std::vector<std::string> ArgumentsInUtf8(int argc, const char* const* argv);

}  // namespace common
