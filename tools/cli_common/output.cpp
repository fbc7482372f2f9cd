/*
 * Assembles the text both tools print and writes it to the C streams. Say and Complain both end in
 * WriteOut, which flushes each time, and Complain puts the stored program name in front, so
 * SetProgramName has to run before the first error line. The remaining functions only build
 * message texts for callers to pass on.
 */
#include "tools/cli_common/output.h"

#include "platform/file_problem.h"

namespace common::cli {
namespace {

std::string& Name() {
    static std::string name;
    return name;
}

}  // namespace

void SetProgramName(const char* name) {
    Name() = name;
}

const std::string& ProgramName() {
    return Name();
}

// The flush is part of the test because fwrite may only fill the stream's buffer, and a full disk
// can then show up first in fflush.
bool WriteOut(std::FILE* stream, std::span<const uint8_t> bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size() &&
           std::fflush(stream) == 0;
}

bool WriteOut(std::FILE* stream, const std::string& text) {
    return WriteOut(stream, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()),
                                                     text.size()));
}

void Say(const std::string& text) {
    static_cast<void>(WriteOut(stdout, text + "\n"));
}

void Complain(const std::string& text) {
    std::fflush(stdout);
    static_cast<void>(WriteOut(stderr, ProgramName() + ": " + text + "\n"));
}

std::string FileError(const std::string& path, const std::string& reason,
                      const std::string& uiText) {
    std::string text = path;
    if (!reason.empty()) {
        text += ": " + reason;
    }
    // Without a reason, uiText takes its place after the colon: "a.bin" with "bad header" gives
    // "a.bin: bad header", not empty words before a parenthesis.
    if (!uiText.empty()) {
        text += reason.empty() ? ": " + uiText : " (" + uiText + ")";
    }
    return text;
}

std::string ReadProblem(const std::string& path) {
    const int error = QueryReadProblem(path);
    return error == 0 ? std::string() : SystemErrorText(error);
}

std::string ReplaceFailureText(const ReplaceResult& result) {
    // A system error code wins; status is consulted only when there is none.
    if (result.systemError != 0) {
        return SystemErrorText(result.systemError);
    }
    return result.status == ReplaceStatus::NotRegularFile ? "not a regular file"
                                                          : "the file cannot be replaced";
}

}  // namespace common::cli
