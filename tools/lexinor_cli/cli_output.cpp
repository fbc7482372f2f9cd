#include <cerrno>
#include <cstring>

#include "core/file_functions.h"
#include "core/file_problem.h"
#include "tools/lexinor_cli/cli.h"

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

bool ReadAll(std::FILE* stream, std::vector<uint8_t>& bytes) {
    uint8_t buffer[65536];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, stream)) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return std::ferror(stream) == 0;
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

bool WriteOutputFile(const std::string& path, std::span<const uint8_t> bytes, std::string& reason) {
    if (path == "-") {
        if (!WriteOut(stdout, bytes)) {
            reason = "cannot write to standard output";
            return false;
        }
        return true;
    }
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
        reason = SystemErrorText(EFBIG);
        return false;
    }
    errno = 0;
    if (WriteWholeFile(path, bytes.data(), static_cast<int32_t>(bytes.size())) != 0) {
        reason = SystemErrorText(errno);
        return false;
    }
    return true;
}

}  // namespace lexinor::cli
