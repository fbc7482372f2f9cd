// The whole-file helpers over each platform's open, size and read: the same result codes on
// both.
#include "platform/file_functions.h"

#include "platform/file_primitives.h"

namespace common {
namespace {

// Only regular files: a FIFO or a device would block or never end.
class ReadHandle {
public:
    explicit ReadHandle(const std::string& path) {
        int error = 0;
        if (native::OpenForReading(path, handle_, error) != native::OpenOutcome::Opened) {
            handle_ = native::kNoHandle;
        }
    }
    ~ReadHandle() {
        if (handle_ != native::kNoHandle) {
            native::Close(handle_);
        }
    }
    ReadHandle(const ReadHandle&) = delete;
    ReadHandle& operator=(const ReadHandle&) = delete;

    [[nodiscard]] bool ok() const { return handle_ != native::kNoHandle; }
    [[nodiscard]] native::Handle get() const { return handle_; }

    // Reads until length bytes are in or the file ends; the count read, or -1 on an error.
    [[nodiscard]] int64_t ReadUpTo(uint8_t* buffer, std::size_t length) const {
        std::size_t done = 0;
        while (done < length) {
            std::size_t got = 0;
            if (native::ReadSome(handle_, buffer + done, length - done, got) != 0) {
                return -1;
            }
            if (got == 0) {
                break;  // the end of the file
            }
            done += got;
        }
        return static_cast<int64_t>(done);
    }

private:
    native::Handle handle_ = native::kNoHandle;
};

}  // namespace

bool FileExists(const std::string& path) {
    return ReadHandle(path).ok();
}

int32_t QueryFileSize(const std::string& path) {
    const ReadHandle file(path);
    uint64_t size = 0;
    if (!file.ok() || native::SizeOf(file.get(), size) != 0 || size > INT32_MAX) {
        return -1;
    }
    return static_cast<int32_t>(size);
}

std::optional<FileHead> ReadFileHead(const std::string& path, std::span<uint8_t> head) {
    const ReadHandle file(path);
    uint64_t size = 0;
    if (!file.ok() || native::SizeOf(file.get(), size) != 0) {
        return std::nullopt;
    }
    const int64_t got = file.ReadUpTo(head.data(), head.size());
    if (got < 0) {
        return std::nullopt;
    }
    return FileHead{size, static_cast<std::size_t>(got)};
}

int32_t ReadFileBytes(const std::string& path, uint8_t* buffer, int32_t count, int32_t offset) {
    const int32_t size = QueryFileSize(path);
    if (size == -1) {
        return -1;
    }
    if (int64_t{offset} + int64_t{count} > int64_t{size}) {
        return -2;
    }
    if (offset < 0) {
        return -3;
    }
    if (count <= 0) {
        return -4;
    }
    const ReadHandle file(path);
    if (!file.ok() || native::Seek(file.get(), static_cast<uint64_t>(offset)) != 0) {
        return -1;
    }
    const auto want = static_cast<std::size_t>(count);
    return file.ReadUpTo(buffer, want) == static_cast<int64_t>(want) ? 0 : -1;
}

}  // namespace common
