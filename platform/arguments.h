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

// The platform-free half: the wide command line's arguments, each in the ANSI code page and in
// UTF-8, paired with argv. The C runtime splits the command line by its own rules, so the
// UTF-8 forms are given only where every ANSI form after the program's name is the one argv
// holds; argv[0] stands as it is.
[[nodiscard]] std::vector<std::string> PairArguments(int argc, const char* const* argv,
                                                     const std::vector<std::string>& ansi,
                                                     std::vector<std::string> utf8);

}  // namespace common
