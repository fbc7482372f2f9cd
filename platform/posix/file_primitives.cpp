#include "platform/file_primitives.h"

#include <fcntl.h>
#include <sys/file.h>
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

int OpenLockFile(const std::string& path, Handle& handle) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const int fd =
        ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666 & ~mask);
    if (fd < 0) {
        handle = kNoHandle;
        return errno;
    }
    handle = fd;
    return 0;
}

// flock, not fcntl: its lock belongs to this open file, so no other open and close of the same
// file in this process lets it go.
TryLockOutcome TryLockExclusive(Handle handle, int& error) {
    for (;;) {
        if (::flock(Fd(handle), LOCK_EX | LOCK_NB) == 0) {
            return TryLockOutcome::Locked;
        }
        if (errno != EINTR) {
            error = errno;
            return error == EWOULDBLOCK ? TryLockOutcome::Held : TryLockOutcome::Failed;
        }
    }
}

void Unlock(Handle handle) {
    static_cast<void>(::flock(Fd(handle), LOCK_UN));
}

}  // namespace common::native
