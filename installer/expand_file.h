#pragma once
// In-place expansion of a JDLZ file on disk (the game's GLOBAL\GlobalB.lzc).

#include <cstdint>
#include <string>
#include <memory>
#include <span>
#include <string_view>

#include "platform/file_functions.h"
#include "platform/large_buffer.h"

namespace carsetta {

// Shown to the user as a number when an installation fails, so the values are fixed.
enum class ExpandFileResult : int {
    Done = 0,          // expanded and written back
    OpenFailed = 1,    // cannot be opened (or read) for reading
    EmptyFile = 2,     // length 0
    NotJdlz = 3,       // does not begin with "JDLZ": not compressed, or expanded by an earlier run
    ExpandFailed = 4,  // the archive was refused, or its output could not be allocated
    CreateFailed = 5,  // cannot be opened for writing
    WriteFailed = 6,   // the expanded bytes did not all reach the disk
};

[[nodiscard]] std::string_view ExpandFileResultName(ExpandFileResult result);

// Bytes of a size known before they are made, allocated without being filled first: an
// expansion is written once, by the expander.
class ByteBuffer {
public:
    // False when there is no room; the buffer is then empty.
    [[nodiscard]] bool Allocate(std::size_t size);
    void Release();
    [[nodiscard]] std::span<uint8_t> Bytes() { return {data_.get(), size_}; }
    [[nodiscard]] std::span<const uint8_t> Bytes() const { return {data_.get(), size_}; }
    [[nodiscard]] std::size_t Size() const { return size_; }

private:
    struct Free {
        void operator()(uint8_t* bytes) const { common::FreeLargeBuffer(bytes); }
    };
    std::unique_ptr<uint8_t, Free> data_;
    std::size_t size_ = 0;
};

// Reads the file at path and expands it into expanded, changing nothing on disk: Done with the
// expansion; every other result as ExpandArchiveFile gives it (expanded then empty). noRoom,
// when given, tells an ExpandFailed for want of memory for the archive or its expansion from
// an archive that was refused, which the result's number does not.
[[nodiscard]] ExpandFileResult ExpandArchiveInMemory(const std::string& path,
                                                     ByteBuffer& expanded,
                                                     bool* noRoom = nullptr);
// Writes an expansion back over the file the safe way: Done, CreateFailed or WriteFailed.
[[nodiscard]] ExpandFileResult WriteExpansion(const std::string& path,
                                              std::span<const uint8_t> expanded);
// The result of a replace of the file as an expansion's write reports it.
[[nodiscard]] ExpandFileResult ExpansionWriteResult(common::ReplaceStatus status);

// Expands the file at path in place. The expanded bytes go to a temporary file beside it that
// replaces the file only once complete on disk; on every result but Done the file is unchanged.
// noRoom as for ExpandArchiveInMemory.
[[nodiscard]] ExpandFileResult ExpandArchiveFile(const std::string& path, bool* noRoom = nullptr);

}  // namespace carsetta
