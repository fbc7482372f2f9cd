#include "platform/file_primitives.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace common::native {
namespace {

int Fd(Handle handle) {
    return static_cast<int>(handle);
}

}  // namespace

const int kNameTooLong = ENAMETOOLONG;
const int kWriteFault = EIO;

OpenOutcome OpenForReading(const std::string& path, Handle& handle, int& error) {
    handle = kNoHandle;
    // O_NONBLOCK keeps the open itself from waiting for a FIFO's writer; it means nothing for
    // a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = errno;
        return error == ENOENT || error == ENOTDIR ? OpenOutcome::Missing : OpenOutcome::Failed;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = errno;
        ::close(fd);
        return OpenOutcome::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? EISDIR : 0;
        ::close(fd);
        return OpenOutcome::NotRegular;
    }
    error = 0;
    handle = fd;
    return OpenOutcome::Opened;
}

int SizeOf(Handle handle, uint64_t& size) {
    struct stat st {};
    if (::fstat(Fd(handle), &st) != 0) {
        return errno;
    }
    size = st.st_size < 0 ? 0 : static_cast<uint64_t>(st.st_size);
    return 0;
}

int ReadSome(Handle handle, uint8_t* buffer, std::size_t length, std::size_t& got) {
    got = 0;
    for (;;) {
        const ssize_t n = ::read(Fd(handle), buffer, length);
        if (n >= 0) {
            got = static_cast<std::size_t>(n);
            return 0;
        }
        if (errno != EINTR) {
            return errno;
        }
    }
}

int Close(Handle handle) {
    return ::close(Fd(handle)) == 0 ? 0 : errno;
}

}  // namespace common::native
