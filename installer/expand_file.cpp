#include "installer/expand_file.h"

#include <array>
#include <new>
#include <optional>
#include <vector>

#include "installer/jdlz.h"
#include "platform/file_functions.h"

using common::CanOpenForWriting;
using common::FileHead;
using common::kMaxWholeFileSize;
using common::ReadFileBytes;
using common::ReadFileHead;
using common::ReplaceFileContents;
using common::ReplaceStatus;

namespace carsetta {

std::string_view ExpandFileResultName(ExpandFileResult result) {
    switch (result) {
        case ExpandFileResult::Done:
            return "Done";
        case ExpandFileResult::OpenFailed:
            return "OpenFailed";
        case ExpandFileResult::EmptyFile:
            return "EmptyFile";
        case ExpandFileResult::NotJdlz:
            return "NotJdlz";
        case ExpandFileResult::ExpandFailed:
            return "ExpandFailed";
        case ExpandFileResult::CreateFailed:
            return "CreateFailed";
        case ExpandFileResult::WriteFailed:
            return "WriteFailed";
    }
    return "Unknown";
}

bool ByteBuffer::Allocate(std::size_t size) {
    Release();
    // An expansion is written once into this room, then read: large pages fill it faster.
    data_.reset(common::AllocateLargeBuffer(size));
    size_ = data_ ? size : 0;
    return data_ != nullptr;
}

void ByteBuffer::Release() {
    data_.reset();
    size_ = 0;
}

ExpandFileResult ExpandArchiveInMemory(const std::string& path, ByteBuffer& expanded,
                                       bool* noRoom) {
    expanded.Release();
    bool unused = false;
    bool& tooLarge = noRoom != nullptr ? *noRoom : unused;
    tooLarge = false;
    // Judged by its first bytes before anything of its length is read or allocated.
    std::array<uint8_t, kJdlzHeaderSize> head{};
    const std::optional<FileHead> file = ReadFileHead(path, head);
    if (!file) {
        return ExpandFileResult::OpenFailed;
    }
    if (file->fileSize == 0) {
        return ExpandFileResult::EmptyFile;
    }
    if (!HasJdlzMagic(ReadJdlzHeader(std::span(head).first(file->headSize)))) {
        return ExpandFileResult::NotJdlz;
    }
    // Too long to be read whole.
    if (file->fileSize > kMaxWholeFileSize) {
        return ExpandFileResult::OpenFailed;
    }
    const auto length = static_cast<int32_t>(file->fileSize);

    std::vector<uint8_t> archive;
    uint32_t size = 0;
    try {
        archive.resize(static_cast<std::size_t>(length));
        if (ReadFileBytes(path, archive.data(), length, 0) != 0) {
            return ExpandFileResult::OpenFailed;
        }
        // Another run may have expanded the file since its header was read.
        if (!HasJdlzMagic(ReadJdlzHeader(archive))) {
            return ExpandFileResult::NotJdlz;
        }
        // Refused on its header before anything of its claimed size is allocated.
        size = JdlzExpandedSize(archive);
        if (size == 0) {
            return ExpandFileResult::ExpandFailed;
        }
    } catch (const std::bad_alloc&) {
        tooLarge = true;
        return ExpandFileResult::ExpandFailed;
    }
    if (!expanded.Allocate(size)) {
        tooLarge = true;
        return ExpandFileResult::ExpandFailed;
    }
    if (ExpandJdlz(archive, expanded.Bytes()) == 0) {
        expanded.Release();
        return ExpandFileResult::ExpandFailed;
    }
    return ExpandFileResult::Done;
}

ExpandFileResult WriteExpansion(const std::string& path, std::span<const uint8_t> expanded) {
    // A file that cannot be written (read-only, or held by another program) is left as it is.
    if (!CanOpenForWriting(path)) {
        return ExpandFileResult::CreateFailed;
    }
    // The file system sizes writes in 32 bits; an expansion beyond that cannot be written.
    if (expanded.size() > static_cast<std::size_t>(INT32_MAX)) {
        return ExpandFileResult::WriteFailed;
    }
    return ExpansionWriteResult(ReplaceFileContents(path, expanded).status);
}

ExpandFileResult ExpansionWriteResult(ReplaceStatus status) {
    switch (status) {
        case ReplaceStatus::Replaced:
            return ExpandFileResult::Done;
        case ReplaceStatus::NotRegularFile:
        case ReplaceStatus::TempCreateFailed:
            return ExpandFileResult::CreateFailed;
        case ReplaceStatus::WriteFailed:
        case ReplaceStatus::ReplaceFailed:
        case ReplaceStatus::ProducerFailed:  // not with the bytes form
            return ExpandFileResult::WriteFailed;
    }
    return ExpandFileResult::WriteFailed;
}

ExpandFileResult ExpandArchiveFile(const std::string& path, bool* noRoom) {
    ByteBuffer expanded;
    const ExpandFileResult result = ExpandArchiveInMemory(path, expanded, noRoom);
    if (result != ExpandFileResult::Done) {
        return result;
    }
    return WriteExpansion(path, expanded.Bytes());
}

}  // namespace carsetta
