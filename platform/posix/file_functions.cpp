// POSIX file functions: the same result codes as the Win32 ones.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/file_functions.h"
#include "platform/replace_file.h"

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

int32_t WriteWholeFile(const std::string& path, const uint8_t* bytes, int32_t length) {
    if (length <= 0) {
        return -1;
    }
    const auto size = static_cast<std::size_t>(length);
    return ReplaceFileContents(path, std::span<const uint8_t>(bytes, size)).ok() ? 0 : -2;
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

namespace {

// Follows symlinks to the file they name; a dangling link gives the path it points to.
bool ResolveLinks(std::string& path, int& error) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return true;
        }
        std::vector<char> buffer(static_cast<std::size_t>(PATH_MAX) + 1);
        const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size() - 1);
        if (n < 0) {
            error = errno;
            return false;
        }
        const std::string link(buffer.data(), static_cast<std::size_t>(n));
        path = link.front() == '/' ? link : FolderOf(path) + link;
    }
    error = ELOOP;
    return false;
}

bool WriteAll(int fd, const uint8_t* bytes, std::size_t length) {
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = ::write(fd, bytes + done, length - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                errno = EIO;
            }
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A step's outcome as the test seam may override it: false, with error set, when it failed.
bool Checked(ReplaceStep step, bool succeeded, int& error) {
    const int saved = errno;
    if (const int injected = InjectedReplaceFailure(step)) {
        error = injected;
        return false;
    }
    if (!succeeded) {
        error = saved;
        return false;
    }
    return true;
}

// Creates a file of its own next to target (never opening anything already there), writes what
// the producer gives, flushes and closes it. On success tempPath names it; on failure nothing
// is left.
ReplaceResult WriteTemporary(const std::string& target, const ContentProducer& produce, mode_t mode,
                             std::string& tempPath) {
    int fd = -1;
    int error = EEXIST;
    for (int attempt = 0; attempt < kReplaceTempAttempts && error == EEXIST; ++attempt) {
        tempPath = ReplaceTempPath(target, NextReplaceToken());
        if (tempPath.empty()) {
            return ReplaceFailure(ReplaceStatus::TempCreateFailed, ENAMETOOLONG);
        }
        if (const int injected = InjectedReplaceFailure(ReplaceStep::CreateTemp)) {
            return ReplaceFailure(ReplaceStatus::TempCreateFailed, injected);
        }
        fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        error = fd < 0 ? errno : 0;
    }
    if (fd < 0) {
        return ReplaceFailure(ReplaceStatus::TempCreateFailed, error);
    }
    // The umask must not change the permissions the target had.
    static_cast<void>(::fchmod(fd, mode));

    int writeError = 0;
    ReplaceWriteSink sink([fd, &writeError](const uint8_t* bytes, std::size_t length) {
        if (WriteAll(fd, bytes, length)) {
            return true;
        }
        writeError = errno;
        return false;
    });
    bool produced = false;
    bool written = false;
    try {
        produced = produce(sink);
        written = produced && sink.Finish();
    } catch (...) {
        ::close(fd);
        ::unlink(tempPath.c_str());
        throw;
    }
    if (!produced) {
        ::close(fd);
        ::unlink(tempPath.c_str());
        return ReplaceFailure(ReplaceStatus::ProducerFailed, 0);
    }
    error = 0;
    if (const int injected = InjectedReplaceFailure(ReplaceStep::Write)) {
        error = injected;
    } else if (!written) {
        error = writeError;
    }
    const bool flushed = error == 0 && Checked(ReplaceStep::Flush, ::fsync(fd) == 0, error);
    const bool closed = ::close(fd) == 0;
    if (!flushed || !Checked(ReplaceStep::Close, closed, error)) {
        ::unlink(tempPath.c_str());
        return ReplaceFailure(ReplaceStatus::WriteFailed, error != 0 ? error : EIO);
    }
    return {};
}

// A second name for the current content under a fresh temporary name, for the backup: a hard
// link where the file system has them, a flushed copy otherwise. Empty when neither works.
std::string LinkBackup(const std::string& target, mode_t mode) {
    if (InjectedReplaceFailure(ReplaceStep::LinkBackup) != 0) {
        return {};
    }
    for (int attempt = 0; attempt < kReplaceTempAttempts; ++attempt) {
        const std::string name = ReplaceTempPath(target, NextReplaceToken());
        if (name.empty()) {
            return {};
        }
        if (::link(target.c_str(), name.c_str()) == 0) {
            return name;
        }
        if (errno == EEXIST) {
            continue;
        }
        if (errno != EPERM && errno != EOPNOTSUPP && errno != EXDEV && errno != EMLINK) {
            return {};
        }
        break;
    }
    const int fd = ::open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // Copied a chunk at a time: the old content is never held whole.
    const auto copy = [fd](ContentSink& sink) {
        uint8_t chunk[65536];
        while (true) {
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return n == 0;
            }
            sink.Append(std::span<const uint8_t>(chunk, static_cast<std::size_t>(n)));
        }
    };
    std::string name;
    bool ok = false;
    try {
        ok = regular && WriteTemporary(target, copy, mode, name).ok();
    } catch (...) {
        ok = false;
    }
    ::close(fd);
    return ok ? name : std::string();
}

void SyncFolder(const std::string& target) {
    const std::string folder = FolderOf(target);
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        static_cast<void>(::fsync(fd));
        ::close(fd);
    }
}

}  // namespace

ReplaceResult ReplaceFileContents(const std::string& path, const ContentProducer& produce,
                                  const ReplaceOptions& options) {
    std::string target = path;
    int error = 0;
    if (!ResolveLinks(target, error)) {
        return ReplaceFailure(ReplaceStatus::TempCreateFailed, error);
    }
    // stat never opens, so a FIFO or a device cannot block us here.
    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        return ReplaceFailure(ReplaceStatus::NotRegularFile, S_ISDIR(st.st_mode) ? EISDIR : 0);
    }
    // As on Windows, a read-only file can be replaced: its owner keeps write access.
    mode_t mode = static_cast<mode_t>((st.st_mode & 07777) | S_IWUSR);
    if (!exists) {
        // A new file gets the usual permissions under the umask.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }

    std::string temp;
    if (ReplaceResult written = WriteTemporary(target, produce, mode, temp); !written.ok()) {
        return written;
    }
    // Root may write files of others: they keep their owner.
    if (exists && ::getuid() == 0) {
        static_cast<void>(::lchown(temp.c_str(), st.st_uid, st.st_gid));
    }

    const auto backup = options.keepBackup && exists ? BackupName(target) : std::nullopt;
    const std::string backupTemp = backup ? LinkBackup(target, mode) : std::string();

    if (const int injected = InjectedReplaceFailure(ReplaceStep::Replace)) {
        error = injected;
    } else if (::rename(temp.c_str(), target.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(temp.c_str());
        if (!backupTemp.empty()) {
            ::unlink(backupTemp.c_str());
        }
        return ReplaceFailure(ReplaceStatus::ReplaceFailed, error);
    }
    ReplaceResult result;
    if (!backupTemp.empty()) {
        result.backupMade = InjectedReplaceFailure(ReplaceStep::MoveBackup) == 0 &&
                            ::rename(backupTemp.c_str(), backup->c_str()) == 0;
        if (!result.backupMade) {
            ::unlink(backupTemp.c_str());
        }
    }
    SyncFolder(target);
    return result;
}

std::string SystemErrorText(int systemError) {
    return std::strerror(systemError);
}

}  // namespace common
