/*
 * Shared helpers that read a file in blocks and write command output to a file or to standard
 * output. OutputIsAnInput and OutputsAreOneFile are checks to make before writing, and they print
 * their own complaint when they return true. WriteOutputPieces runs a producer against a sink and
 * sorts the outcome into written, refused by the producer, or failed in the writing, with a reason
 * set only for the last. WriteOutputFile wraps a finished buffer as such a producer.
 */
#include "platform/file_functions.h"
#include "platform/file_identity.h"
#include "platform/path.h"
#include "tools/lexinor_cli/cli.h"

#include <algorithm>
#include <filesystem>
#include <climits>
#include <memory>

using common::ContentProducer;
using common::ContentSink;
using common::DiscardingSink;
using common::ReadFileBytes;
using common::ReplaceFileContents;
using common::ReplaceResult;
using common::ReplaceStatus;

namespace lexinor::cli {

bool ReadFileInPieces(const std::string& path, std::size_t size, std::size_t pieceBytes,
                      const PieceHandler& onPiece) {
    // Length and offset are passed on as int32_t, so a larger size would not survive the casts.
    if (size > INT32_MAX) {
        return false;
    }
    // At least 1 byte a piece keeps the loop moving. Size 10 with pieces of 4 gives 4, 4 and 2
    // bytes; size 0 reads nothing and succeeds.
    std::vector<uint8_t> buffer(std::min(size, std::max<std::size_t>(pieceBytes, 1)));
    for (std::size_t offset = 0; offset < size; offset += buffer.size()) {
        const std::size_t n = std::min(buffer.size(), size - offset);
        if (ReadFileBytes(path, buffer.data(), static_cast<int32_t>(n),
                          static_cast<int32_t>(offset)) != 0) {
            return false;
        }
        // The span lies in the reused buffer, so a handler must copy what it wants to keep.
        onPiece(std::span<const uint8_t>(buffer.data(), n));
    }
    return true;
}

std::string SeparatorsIn(std::string_view text) {
    const bool tab = text.find('\t') != std::string_view::npos;
    const bool cr = text.find('\r') != std::string_view::npos;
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
    // Resolved paths also match two spellings of a file not yet there, such as out/a.txt and
    // out/./a.txt in an existing folder.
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

OutputWrite WriteOutputPieces(const std::string& path, const ContentProducer& produce,
                              bool mayRefuse, std::string& reason) {
    DiscardingSink nothing;
    if (path == "-") {
        // Standard output cannot be taken back, so a producer that may refuse is tried on a
        // discarding sink first. It must therefore give the same result when run twice.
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
    // If the write failed before the producer ran, a trial run still finds a refusal, which is
    // then reported ahead of the file's failure.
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
