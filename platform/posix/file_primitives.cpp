#include "platform/file_primitives.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "platform/path.h"

namespace common::native {
namespace {

int Fd(Handle handle) {
    return static_cast<int>(handle);
}

}  // namespace

const int kNameTooLong = ENAMETOOLONG;
const int kWriteFault = EIO;

OpenOutcome OpenForReading(const std::string& path, Handle& handle, int& error, bool noFollow) {
    handle = kNoHandle;
    // O_NONBLOCK keeps the open itself from waiting for a FIFO's writer; it means nothing for
    // a regular file.
    const int fd =
        ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (noFollow ? O_NOFOLLOW : 0));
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

int Seek(Handle handle, uint64_t offset) {
    return ::lseek(Fd(handle), static_cast<off_t>(offset), SEEK_SET) < 0 ? errno : 0;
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

namespace {

// Follows symlinks to the file they name; a dangling link gives the path it points to.
int ResolveLinks(std::string& path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return 0;
        }
        std::vector<char> buffer(static_cast<std::size_t>(PATH_MAX) + 1);
        const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size() - 1);
        if (n < 0) {
            return errno;
        }
        const std::string link(buffer.data(), static_cast<std::size_t>(n));
        path = link.front() == '/' ? link : FolderOf(path) + link;
    }
    return ELOOP;
}

}  // namespace

int InspectReplaceTarget(const std::string& path, ReplaceTarget& target) {
    target = {};
    target.path = path;
    if (const int error = ResolveLinks(target.path); error != 0) {
        return error;
    }
    // stat never opens, so a FIFO or a device cannot block us here.
    struct stat st {};
    target.exists = ::stat(target.path.c_str(), &st) == 0;
    if (target.exists && !S_ISREG(st.st_mode)) {
        target.notRegular = true;
        target.notRegularError = S_ISDIR(st.st_mode) ? EISDIR : 0;
        return 0;
    }
    if (target.exists) {
        // As on Windows, a read-only file can be replaced: its owner keeps write access.
        target.mode = (st.st_mode & 07777) | S_IWUSR;
        target.owner = st.st_uid;
        target.group = st.st_gid;
    } else {
        // A new file gets the usual permissions under the umask.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        target.mode = 0666 & ~mask;
    }
    return 0;
}

int CheckReplaceable(const ReplaceTarget& /*target*/) {
    return 0;  // a rename never waits for the target's readers here
}

CreateOutcome CreateExclusive(const std::string& path, const ReplaceTarget& target, Handle& handle,
                              int& error) {
    const auto mode = static_cast<mode_t>(target.mode);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
        handle = kNoHandle;
        error = errno;
        return error == EEXIST ? CreateOutcome::NameTaken : CreateOutcome::Failed;
    }
    // The umask must not change the permissions the target had.
    static_cast<void>(::fchmod(fd, mode));
    handle = fd;
    error = 0;
    return CreateOutcome::Created;
}

int WriteAll(Handle handle, const uint8_t* bytes, std::size_t length) {
    // Some megabytes at a time, each sent on its way to the disk at once: the flush that ends
    // a replace then waits for the last of them only, not for the whole file.
    constexpr std::size_t kChunk = std::size_t{4} << 20;
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = ::write(Fd(handle), bytes + done, std::min(length - done, kChunk));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return n == 0 || errno == 0 ? EIO : errno;
        }
        done += static_cast<std::size_t>(n);
#ifdef __linux__
        // Only starts the write-back; whether it reached the disk is the flush's to say.
        static_cast<void>(::sync_file_range(Fd(handle), 0, 0, SYNC_FILE_RANGE_WRITE));
#endif
    }
    return 0;
}

int Flush(Handle handle) {
    return ::fsync(Fd(handle)) == 0 ? 0 : errno;
}

void KeepOwner(const ReplaceTarget& target, const std::string& temp) {
    // Root may write files of others: they keep their owner.
    if (target.exists && ::getuid() == 0) {
        static_cast<void>(::lchown(temp.c_str(), target.owner, target.group));
    }
}

LinkOutcome HardLink(const std::string& existing, const std::string& name) {
    if (::link(existing.c_str(), name.c_str()) == 0) {
        return LinkOutcome::Linked;
    }
    switch (errno) {
        case EEXIST:
            return LinkOutcome::NameTaken;
        case EPERM:
        case EOPNOTSUPP:
        case EXDEV:
        case EMLINK:
            return LinkOutcome::NotSupported;
        default:
            return LinkOutcome::Failed;
    }
}

int MoveIntoPlace(const std::string& temp, const ReplaceTarget& target) {
    return ::rename(temp.c_str(), target.path.c_str()) == 0 ? 0 : errno;
}

bool MoveReplacing(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0;
}

void RemoveName(const std::string& path) {
    ::unlink(path.c_str());
}

void SyncFolderOf(const std::string& path) {
    const std::string folder = FolderOf(path);
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        static_cast<void>(::fsync(fd));
        ::close(fd);
    }
}

std::vector<FolderEntry> FilesStartingWith(const std::string& folder, const std::string& prefix) {
    std::vector<FolderEntry> files;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) {
        return files;
    }
    while (const dirent* entry = ::readdir(dir)) {
        struct stat st {};
        if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0 &&
            ::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode)) {
            files.push_back({entry->d_name, static_cast<int64_t>(st.st_mtime)});
        }
    }
    ::closedir(dir);
    return files;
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
