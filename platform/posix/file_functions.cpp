// POSIX file functions: the same result codes as the Win32 ones.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_functions.h"

namespace common {
namespace {

// Only regular files: a FIFO or a device would block or never end. O_NONBLOCK keeps the open
// itself from waiting for a FIFO's writer; it means nothing for a regular file.
int OpenForReading(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

bool FileExists(const std::string& path) {
    const int fd = OpenForReading(path);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

int32_t QueryFileSize(const std::string& path) {
    const int fd = OpenForReading(path);
    if (fd < 0) {
        return -1;
    }
    const off_t end = ::lseek(fd, 0, SEEK_END);
    ::close(fd);
    if (end < 0 || end > INT32_MAX) {
        return -1;
    }
    return static_cast<int32_t>(end);
}

std::optional<FileHead> ReadFileHead(const std::string& path, std::span<uint8_t> head) {
    const int fd = OpenForReading(path);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size < 0) {
        ::close(fd);
        return std::nullopt;
    }
    FileHead result{static_cast<uint64_t>(st.st_size), 0};
    const std::size_t want = head.size();
    while (result.headSize < want) {
        const ssize_t n = ::pread(fd, head.data() + result.headSize, want - result.headSize,
                                  static_cast<off_t>(result.headSize));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) {
            break;  // the end of the file
        }
        result.headSize += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return result;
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
    const int fd = OpenForReading(path);
    if (fd < 0) {
        return -1;
    }
    int32_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd, buffer + done, static_cast<std::size_t>(count - done),
                                  static_cast<off_t>(offset) + done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            ::close(fd);
            return -1;
        }
        done += static_cast<int32_t>(n);
    }
    ::close(fd);
    return 0;
}

bool CanOpenForWriting(const std::string& path) {
    // O_NONBLOCK: a FIFO without a reader fails at once instead of waiting for one.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return regular;
}

bool RemoveFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

std::string SystemErrorText(int systemError) {
    return std::strerror(systemError);
}

}  // namespace common
