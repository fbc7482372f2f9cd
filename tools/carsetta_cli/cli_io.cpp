/*
 * Moves a command's whole input or output between memory and either a file or a standard stream.
 * ReadInput and WriteOutput check for the stream name first and otherwise use the shared file
 * functions. Both return false with a single message in error and leave printing it to the caller.
 * Running out of memory while reading is thrown as std::bad_alloc instead of being returned.
 */
#include "tools/carsetta_cli/cli_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

#include "platform/file_functions.h"

using common::ReadWholeFile;
using common::ReplaceFileContents;
using common::ReplaceResult;
using common::ReplaceStatus;
using common::SystemErrorText;
using common::cli::kStandardInputName;
using common::cli::kStandardOutputName;
using common::cli::SetBinaryMode;
using common::cli::StreamRead;

namespace carsetta::cli {
namespace {

std::string Reason(int error) {
    return std::strerror(error);
}

bool ReadStandardInput(std::size_t maxSize, std::vector<uint8_t>& bytes, std::string& error) {
    // The mode has to be set before the first byte is read, because text mode on Windows changes
    // line ends and would damage binary data.
    SetBinaryMode(stdin);
    switch (common::cli::ReadAll(stdin, bytes, maxSize)) {
        case StreamRead::Read:
            return true;
        case StreamRead::TooLarge:
            error = std::string(kStandardInputName) + ": more than " + std::to_string(maxSize) +
                    " bytes";
            return false;
        case StreamRead::Failed:
            break;
    }
    // A failed read without the stream's error flag is taken as a failed allocation. Only with the
    // flag set is errno used for the message.
    if (!std::ferror(stdin)) {
        throw std::bad_alloc();  // reported as every other allocation failure
    }
    error = std::string(kStandardInputName) + ": " + Reason(errno);
    return false;
}

}  // namespace

bool ReadInput(const std::string& path, std::size_t maxSize, std::vector<uint8_t>& bytes,
               std::string& error) {
    if (IsStandardStream(path)) {
        return ReadStandardInput(maxSize, bytes, error);
    }
    std::error_code ec;
    // status follows links, so a link to a regular file passes, while a folder or a pipe is
    // refused before any read starts.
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
        // Tested again by the read, since the path can come to lead elsewhere after the status
        // call above.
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
        SetBinaryMode(stdout);
        const std::size_t written = std::fwrite(bytes.data(), 1, bytes.size(), stdout);
        // fwrite may only fill the buffer, so a full disk can show up first in fflush. Both must
        // succeed before the output counts as written.
        if (written != bytes.size() || std::fflush(stdout) != 0) {
            error = std::string(kStandardOutputName) + ": " + Reason(errno);
            return false;
        }
        return true;
    }
    const ReplaceResult result = ReplaceFileContents(path, bytes);
    if (!result.ok()) {
        error = path + ": " + common::cli::ReplaceFailureText(result);
        return false;
    }
    return true;
}

}  // namespace carsetta::cli
