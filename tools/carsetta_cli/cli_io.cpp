#include "tools/carsetta_cli/cli_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "platform/file_functions.h"

using common::ReadWholeFile;
using common::ReplaceFileContents;
using common::ReplaceResult;
using common::ReplaceStatus;
using common::SystemErrorText;

namespace carsetta::cli {
namespace {

constexpr const char* kStandardInput = "standard input";
constexpr const char* kStandardOutput = "standard output";

void MakeBinary([[maybe_unused]] std::FILE* stream) {
#ifdef _WIN32
    // Bytes pass unchanged: no CR before LF, no end at a 0x1A byte.
    (void)_setmode(_fileno(stream), _O_BINARY);
#endif
}

std::string Reason(int error) {
    return std::strerror(error);
}

bool ReadStandardInput(std::size_t maxSize, std::vector<uint8_t>& bytes, std::string& error) {
    MakeBinary(stdin);
    bytes.clear();
    uint8_t chunk[65536];
    for (;;) {
        const std::size_t n = std::fread(chunk, 1, sizeof chunk, stdin);
        if (n > maxSize - bytes.size()) {
            error =
                std::string(kStandardInput) + ": more than " + std::to_string(maxSize) + " bytes";
            return false;
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
        if (n < sizeof chunk) {
            break;
        }
    }
    if (std::ferror(stdin)) {
        error = std::string(kStandardInput) + ": " + Reason(errno);
        return false;
    }
    return true;
}

}  // namespace

void Say(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

void Complain(const std::string& line) {
    std::fflush(stdout);
    std::fprintf(stderr, "carsetta-cli: %s\n", line.c_str());
}

bool ReadInput(const std::string& path, std::size_t maxSize, std::vector<uint8_t>& bytes,
               std::string& error) {
    if (IsStandardStream(path)) {
        return ReadStandardInput(maxSize, bytes, error);
    }
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec) {
        error = path + ": " + ec.message();
        return false;
    }
    if (!std::filesystem::is_regular_file(status)) {
        error = path + ": not a regular file";
        return false;
    }
    const auto read = ReadWholeFile(path, maxSize, bytes);
    switch (read.status) {
        case common::ReadStatus::Read:
            return true;
        case common::ReadStatus::TooLarge:
            error = path + ": " + std::to_string(read.fileSize) + " bytes, more than the " +
                    std::to_string(maxSize) + " such a file can have";
            return false;
        case common::ReadStatus::NoMemory:
            throw std::bad_alloc();  // reported as every other allocation failure
        case common::ReadStatus::NotRegular:
            error = path + ": not a regular file";
            return false;
        case common::ReadStatus::Changed:
            error = path + ": it changed while it was read";
            return false;
        default:
            error = path + ": " + SystemErrorText(read.systemError);
            return false;
    }
}

bool WriteOutput(const std::string& path, std::span<const uint8_t> bytes, std::string& error) {
    if (IsStandardStream(path)) {
        MakeBinary(stdout);
        const std::size_t written = std::fwrite(bytes.data(), 1, bytes.size(), stdout);
        if (written != bytes.size() || std::fflush(stdout) != 0) {
            error = std::string(kStandardOutput) + ": " + Reason(errno);
            return false;
        }
        return true;
    }
    const ReplaceResult result = ReplaceFileContents(path, bytes);
    if (!result.ok()) {
        error = path + ": " +
                (result.systemError != 0 ? SystemErrorText(result.systemError)
                 : result.status == ReplaceStatus::NotRegularFile ? "not a regular file"
                                                                  : "cannot be replaced");
        return false;
    }
    return true;
}

}  // namespace carsetta::cli
