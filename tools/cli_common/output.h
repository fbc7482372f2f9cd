#pragma once
// The lines both command-line tools print: results on standard output, and on standard error
// one line per failure, "PROGRAM: PATH: REASON" or "PROGRAM: REASON".

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "platform/file_functions.h"

namespace common::cli {

// The name every error line begins with; each program sets it once, before it prints.
void SetProgramName(const char* name);
[[nodiscard]] const std::string& ProgramName();

// Writes all bytes and flushes; false when the stream refused some.
[[nodiscard]] bool WriteOut(std::FILE* stream, std::span<const uint8_t> bytes);
[[nodiscard]] bool WriteOut(std::FILE* stream, const std::string& text);
// A line on standard output.
void Say(const std::string& text);
// A line on standard error, after the program's name; what standard output holds goes first.
void Complain(const std::string& text);

// The message for a file that failed: "PATH: REASON (UI TEXT)"; either of the last two may be
// empty and is then left out.
[[nodiscard]] std::string FileError(const std::string& path, const std::string& reason,
                                    const std::string& uiText = {});
// The system's words for why path cannot be read as a file ("No such file or directory"), or
// the empty text when it can.
[[nodiscard]] std::string ReadProblem(const std::string& path);
// The system's words for a failed ReplaceFileContents.
[[nodiscard]] std::string ReplaceFailureText(const common::ReplaceResult& result);

}  // namespace common::cli
