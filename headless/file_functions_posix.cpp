// POSIX file functions: the same result codes as the Win32 ones.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "core/file_functions.h"

namespace lexinor {
namespace {

// Opening a directory with O_RDONLY succeeds, so the type is checked on the descriptor, and a
// directory then gives -1 just as a missing file does. On success the caller owns the descriptor
// and has to close it.
int OpenForReading(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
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
    // Sizes are 32-bit in this interface, so a file of 2147483648 bytes or more gives -1, the same
    // answer as one that cannot be opened.
    if (end < 0 || end > INT32_MAX) {
        return -1;
    }
    return static_cast<int32_t>(end);
}

int32_t ReadFileBytes(const std::string& path, uint8_t* buffer, int32_t count, int32_t offset) {
    const int32_t size = QueryFileSize(path);
    if (size == -1) {
        return -1;
    }
    // Added in 64 bits, since the int32_t sum could overflow. With size 100, offset 90 and count
    // 20 the end is 110, which gives -2. This test runs first, so a negative offset reaches -3
    // only when the sum fits: offset -5 with count 10 ends at 5.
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
        // pread may return fewer bytes than asked, hence the loop. Zero means the file became
        // shorter after its size was taken, which counts as a failed read.
        if (n <= 0) {
            ::close(fd);
            return -1;
        }
        done += static_cast<int32_t>(n);
    }
    ::close(fd);
    return 0;
}

int32_t WriteWholeFile(const std::string& path, const uint8_t* bytes, int32_t length) {
    // As on Windows, a read-only file can be replaced: give the owner write access first.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        ::chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR);
    }
    // Tested before the open below, whose O_TRUNC would already have emptied an existing file.
    if (length <= 0) {
        return -1;
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return -2;
    }
    int32_t done = 0;
    while (done < length) {
        const ssize_t n = ::write(fd, bytes + done, static_cast<std::size_t>(length - done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            ::close(fd);
            return -2;
        }
        done += static_cast<int32_t>(n);
    }
    // EINVAL means the target does not support syncing, such as a pipe, and is not a failed write.
    if (::fsync(fd) != 0 && errno != EINVAL) {
        ::close(fd);
        return -2;
    }
    if (::close(fd) != 0) {
        return -2;
    }
    return 0;
}

bool MoveFileReplacing(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

// The file is renamed, not copied: after success nothing is left at path until the caller writes
// it again.
bool MakeBackup(const std::string& path) {
    const auto backup = BackupName(path);
    return backup && MoveFileReplacing(path, *backup);
}

// Without O_CREAT and O_TRUNC the probe neither creates a missing file, which gives false, nor
// touches the contents of an existing one.
bool CanOpenForWriting(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

bool RemoveFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

}  // namespace lexinor
