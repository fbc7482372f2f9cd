#include "core/file_functions.h"
#include "core/file_problem.h"
#include "tools/lexinor_cli/cli.h"

#include <exception>

namespace lexinor::cli {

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
    static_cast<void>(WriteOut(stderr, "lexinor-cli: " + text + "\n"));
}

StreamRead ReadAll(std::FILE* stream, std::vector<uint8_t>& bytes, std::size_t maxSize) {
    uint8_t buffer[65536];
    std::size_t n = 0;
    try {
        while ((n = std::fread(buffer, 1, sizeof buffer, stream)) > 0) {
            if (n > maxSize - bytes.size()) {
                bytes.clear();
                return StreamRead::TooLarge;
            }
            bytes.insert(bytes.end(), buffer, buffer + n);
        }
    } catch (const std::exception&) {
        return StreamRead::Failed;  // no room for it: as a stream that cannot be read
    }
    return std::ferror(stream) == 0 ? StreamRead::Read : StreamRead::Failed;
}

std::string FileError(const std::string& path, const std::string& reason,
                      const std::string& uiText) {
    std::string text = path;
    if (!reason.empty()) {
        text += ": " + reason;
    }
    if (!uiText.empty()) {
        text += reason.empty() ? ": " + uiText : " (" + uiText + ")";
    }
    return text;
}

std::string ReadProblem(const std::string& path) {
    const int error = QueryReadProblem(path);
    return error == 0 ? std::string() : SystemErrorText(error);
}

std::string SeparatorsIn(const std::string& text) {
    const bool tab = text.find('\t') != std::string::npos;
    const bool cr = text.find('\r') != std::string::npos;
    return tab && cr ? "a TAB and a CR" : tab ? "a TAB" : cr ? "a CR" : "";
}

std::string ReplaceFailureText(const ReplaceResult& result) {
    if (result.systemError != 0) {
        return SystemErrorText(result.systemError);
    }
    return result.status == ReplaceStatus::NotRegularFile ? "not a regular file"
                                                          : "the file cannot be replaced";
}

bool WriteOutputFile(const std::string& path, std::span<const uint8_t> bytes, std::string& reason) {
    if (path == "-") {
        if (!WriteOut(stdout, bytes)) {
            reason = "cannot write to standard output";
            return false;
        }
        return true;
    }
    const ReplaceResult result = ReplaceFileContents(path, bytes);
    if (!result.ok()) {
        reason = ReplaceFailureText(result);
    }
    return result.ok();
}

}  // namespace lexinor::cli
