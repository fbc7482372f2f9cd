#include "platform/file_functions.h"
#include "platform/file_identity.h"
#include "platform/path.h"
#include "platform/file_problem.h"
#include "tools/lexinor_cli/cli.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <climits>
#include <exception>
#include <memory>

using common::ContentProducer;
using common::ContentSink;
using common::DiscardingSink;
using common::QueryReadProblem;
using common::ReadFileBytes;
using common::ReplaceFileContents;
using common::ReplaceResult;
using common::ReplaceStatus;
using common::SystemErrorText;

namespace lexinor::cli {
namespace {

// What is left to read of a stream that is a regular file (standard input redirected from
// one); 0 for a pipe or a terminal, whose length is not known before it ends.
uint64_t RegularFileRest(std::FILE* stream) {
#ifdef _WIN32
    struct _stati64 info {};
    const bool known = _fstati64(_fileno(stream), &info) == 0 && (info.st_mode & _S_IFREG) != 0;
#else
    struct stat info {};
    const bool known = fstat(fileno(stream), &info) == 0 && S_ISREG(info.st_mode);
#endif
    if (!known) {
        return 0;
    }
    const long at = std::ftell(stream);
    return at >= 0 && info.st_size > at ? static_cast<uint64_t>(info.st_size - at) : 0;
}

}  // namespace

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

StreamRead ReadInPieces(std::FILE* stream, std::size_t maxSize, std::size_t pieceBytes,
                        const PieceHandler& onPiece) {
    std::vector<uint8_t> buffer(std::max<std::size_t>(pieceBytes, 1));
    std::size_t total = 0;
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), stream)) > 0) {
        if (n > maxSize - total) {
            return StreamRead::TooLarge;
        }
        total += n;
        onPiece(std::span<const uint8_t>(buffer.data(), n));
    }
    return std::ferror(stream) == 0 ? StreamRead::Read : StreamRead::Failed;
}

StreamRead ReadAll(std::FILE* stream, std::vector<uint8_t>& bytes, std::size_t maxSize) {
    // Read into blocks, joined once the length is known: a vector grown by doubling would hold
    // up to three times the input at its last step. A file's length is known before, so its
    // first block holds it whole and is handed over as it is.
    constexpr std::size_t kBlockSize = std::size_t{1} << 20;
    const uint64_t rest = RegularFileRest(stream);
    std::size_t next = rest > 0 && rest <= maxSize ? static_cast<std::size_t>(rest) : kBlockSize;
    std::vector<std::vector<uint8_t>> blocks;
    std::size_t total = 0;
    try {
        const StreamRead read = ReadInPieces(
            stream, maxSize, std::size_t{64} << 10, [&](std::span<const uint8_t> piece) {
                total += piece.size();
                while (!piece.empty()) {
                    // A block is made only for bytes read: a file that filled its block ends
                    // with no more.
                    if (blocks.empty() || blocks.back().size() == blocks.back().capacity()) {
                        blocks.emplace_back().reserve(next);
                        next = kBlockSize;
                    }
                    std::vector<uint8_t>& block = blocks.back();
                    const std::size_t n = std::min(piece.size(), block.capacity() - block.size());
                    block.insert(block.end(), piece.begin(),
                                 piece.begin() + static_cast<std::ptrdiff_t>(n));
                    piece = piece.subspan(n);
                }
            });
        if (read != StreamRead::Read) {
            bytes.clear();
            return read;
        }
        if (blocks.size() == 1) {
            bytes = std::move(blocks.front());
            return StreamRead::Read;
        }
        bytes.clear();
        bytes.reserve(total);
        for (std::vector<uint8_t>& block : blocks) {
            bytes.insert(bytes.end(), block.begin(), block.end());
            block = {};
        }
    } catch (const std::exception&) {
        return StreamRead::Failed;  // no room for it: as a stream that cannot be read
    }
    return StreamRead::Read;
}

bool ReadFileInPieces(const std::string& path, std::size_t size, std::size_t pieceBytes,
                      const PieceHandler& onPiece) {
    if (size > INT32_MAX) {
        return false;
    }
    std::vector<uint8_t> buffer(std::min(size, std::max<std::size_t>(pieceBytes, 1)));
    for (std::size_t offset = 0; offset < size; offset += buffer.size()) {
        const std::size_t n = std::min(buffer.size(), size - offset);
        if (ReadFileBytes(path, buffer.data(), static_cast<int32_t>(n),
                          static_cast<int32_t>(offset)) != 0) {
            return false;
        }
        onPiece(std::span<const uint8_t>(buffer.data(), n));
    }
    return true;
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

bool OutputIsAnInput(const std::string& out, const std::vector<std::string>& inputs) {
    if (out == "-") {
        return false;
    }
    for (const std::string& input : inputs) {
        if (!input.empty() && input != "-" && common::SameFile(out, input)) {
            Complain(FileError(out, "the output is the same file as the input " + input) +
                     "; nothing was written");
            return true;
        }
    }
    return false;
}

bool OutputsAreOneFile(const std::string& a, const std::string& b) {
    if (a == "-" || b == "-" || a.empty() || b.empty()) {
        return false;
    }
    std::error_code error;
    const bool same =
        common::SameFile(a, b) ||
        std::filesystem::weakly_canonical(a, error) == std::filesystem::weakly_canonical(b, error);
    if (same) {
        Complain(FileError(a, "the same file as the output " + b) + "; nothing was written");
    }
    return same;
}

std::string LabelsBeside(const std::string& languageFile) {
    return common::FolderOf(languageFile) + "Labels.bin";
}

std::string ReplaceFailureText(const ReplaceResult& result) {
    if (result.systemError != 0) {
        return SystemErrorText(result.systemError);
    }
    return result.status == ReplaceStatus::NotRegularFile ? "not a regular file"
                                                          : "the file cannot be replaced";
}

OutputWrite WriteOutputPieces(const std::string& path, const ContentProducer& produce,
                              bool mayRefuse, std::string& reason) {
    DiscardingSink nothing;
    if (path == "-") {
        if (mayRefuse && !produce(nothing)) {
            return OutputWrite::Refused;
        }
        StdoutSink sink;
        if (!produce(sink)) {
            return OutputWrite::Refused;
        }
        if (!sink.Finish()) {
            reason = "cannot write to standard output";
            return OutputWrite::Failed;
        }
        return OutputWrite::Written;
    }
    bool begun = false;
    const ReplaceResult result = ReplaceFileContents(path, [&](ContentSink& sink) {
        begun = true;
        return produce(sink);
    });
    if (result.ok()) {
        return OutputWrite::Written;
    }
    if (result.status == ReplaceStatus::ProducerFailed ||
        (mayRefuse && !begun && !produce(nothing))) {
        return OutputWrite::Refused;
    }
    reason = ReplaceFailureText(result);
    return OutputWrite::Failed;
}

bool WriteOutputFile(const std::string& path, std::span<const uint8_t> bytes, std::string& reason) {
    const auto whole = [bytes](ContentSink& sink) {
        sink.Append(bytes);
        return true;
    };
    return WriteOutputPieces(path, whole, false, reason) == OutputWrite::Written;
}

}  // namespace lexinor::cli
