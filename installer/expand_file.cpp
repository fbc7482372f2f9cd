#include "installer/expand_file.h"

#include <memory>
#include <new>
#include <vector>

#include "core/file_functions.h"
#include "installer/jdlz.h"

namespace lexinor {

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

ExpandFileResult ExpandArchiveFile(const std::string& path) {
    const int32_t length = QueryFileSize(path);
    if (length < 0) {
        return ExpandFileResult::OpenFailed;
    }
    if (length == 0) {
        return ExpandFileResult::EmptyFile;
    }
    uint8_t head[kJdlzHeaderSize] = {};
    const int32_t headLength = length < 16 ? length : 16;
    if (ReadFileBytes(path, head, headLength, 0) != 0) {
        return ExpandFileResult::OpenFailed;
    }
    if (!HasJdlzMagic(
            ReadJdlzHeader(std::span<const uint8_t>(head, static_cast<std::size_t>(headLength))))) {
        return ExpandFileResult::NotJdlz;
    }

    std::vector<uint8_t> archive;
    std::unique_ptr<uint8_t[]> expanded;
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
        expanded.reset(new (std::nothrow) uint8_t[size]);
    } catch (const std::bad_alloc&) {
        return ExpandFileResult::ExpandFailed;
    }
    if (!expanded || ExpandJdlz(archive, std::span<uint8_t>(expanded.get(), size)) == 0) {
        return ExpandFileResult::ExpandFailed;
    }
    archive = {};

    // A file that cannot be written (read-only, or held by another program) is left as it is.
    if (!CanOpenForWriting(path)) {
        return ExpandFileResult::CreateFailed;
    }
    // The file system sizes writes in 32 bits; an expansion beyond that cannot be written.
    if (size > static_cast<uint32_t>(INT32_MAX)) {
        return ExpandFileResult::WriteFailed;
    }
    switch (ReplaceFileContents(path, std::span<const uint8_t>(expanded.get(), size)).status) {
        case ReplaceStatus::Replaced:
            break;
        case ReplaceStatus::NotRegularFile:
        case ReplaceStatus::TempCreateFailed:
            return ExpandFileResult::CreateFailed;
        case ReplaceStatus::WriteFailed:
        case ReplaceStatus::ReplaceFailed:
            return ExpandFileResult::WriteFailed;
    }
    return ExpandFileResult::Done;
}

}  // namespace lexinor
