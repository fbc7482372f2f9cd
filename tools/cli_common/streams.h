#pragma once
// The standard streams of both command-line tools: "-" names them wherever a file is read or
// written, they pass bytes unchanged, and standard input is read within a bound.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace common::cli {

// The name "-" stands for standard input or standard output.
[[nodiscard]] inline bool IsStandardStream(const std::string& path) {
    return path == "-";
}

// How messages name the standard streams.
inline constexpr const char* kStandardInputName = "standard input";
inline constexpr const char* kStandardOutputName = "standard output";

// Bytes pass unchanged through stream: on Windows no CR before LF and no end at a 0x1A byte.
void SetBinaryMode(std::FILE* stream);

enum class StreamRead { Read, Failed, TooLarge };
// All of a stream, refused as soon as it passes maxSize bytes: standard input has no size to
// test beforehand. No room for it is Failed, with the stream's error flag clear.
[[nodiscard]] StreamRead ReadAll(std::FILE* stream, std::vector<uint8_t>& bytes,
                                 std::size_t maxSize);
// The same without keeping it: each piece read (at most pieceBytes) is handed on at once.
using PieceHandler = std::function<void(std::span<const uint8_t>)>;
[[nodiscard]] StreamRead ReadInPieces(std::FILE* stream, std::size_t maxSize,
                                      std::size_t pieceBytes, const PieceHandler& onPiece);

}  // namespace common::cli
