#pragma once
// The few file operations each platform gives (posix/ and win32/file_primitives.cpp), over
// which the whole-file read and the safe replace are written once. Errors are errno (POSIX)
// or GetLastError() (Windows) codes, 0 for success. For the platform layer itself; callers use
// file_functions.h.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace common::native {

// A file descriptor or a HANDLE; both use -1 for none.
using Handle = intptr_t;
inline constexpr Handle kNoHandle = -1;

// The system's codes for the failures the shared code names itself.
extern const int kNameTooLong;
extern const int kWriteFault;

enum class OpenOutcome { Opened, Missing, NotRegular, Failed };

// Opens an existing regular file for reading, never waiting for a FIFO's writer or a device.
// Missing: nothing has that name (or a folder on its way is missing). With noFollow a link at
// the name is not opened (POSIX).
[[nodiscard]] OpenOutcome OpenForReading(const std::string& path, Handle& handle, int& error,
                                         bool noFollow = false);
[[nodiscard]] int SizeOf(Handle handle, uint64_t& size);
// Moves the position to offset bytes from the start.
[[nodiscard]] int Seek(Handle handle, uint64_t offset);
// Up to length bytes at the current position; got is 0 at the end of the file.
[[nodiscard]] int ReadSome(Handle handle, uint8_t* buffer, std::size_t length, std::size_t& got);
// Closes the handle in every case; the error of the close.
int Close(Handle handle);

// What a replace learns of its target before it writes anything.
struct ReplaceTarget {
    std::string path;  // the file to replace, links followed
    bool exists = false;
    bool notRegular = false;  // a folder, FIFO or device: never replaced
    int notRegularError = 0;  // the code a refusal reports
    uint32_t mode = 0;        // POSIX: the permissions the new file gets
    uint32_t attributes = 0;  // Windows: the target's attributes
    uint32_t owner = 0;       // POSIX: the target's owner and group
    uint32_t group = 0;
};

// Fills target for path; an error when the links to it cannot be followed.
[[nodiscard]] int InspectReplaceTarget(const std::string& path, ReplaceTarget& target);
// An error when the target cannot be renamed over at all (held by a program that does not
// share it for deletion), found before any temporary file is made.
[[nodiscard]] int CheckReplaceable(const ReplaceTarget& target);

enum class CreateOutcome { Created, NameTaken, Failed };
// Creates a new file for writing, never opening or following anything already at path.
[[nodiscard]] CreateOutcome CreateExclusive(const std::string& path, const ReplaceTarget& target,
                                            Handle& handle, int& error);
// Every byte, or an error (never 0 on failure).
[[nodiscard]] int WriteAll(Handle handle, const uint8_t* bytes, std::size_t length);
// To the disk, not only to the system's cache.
[[nodiscard]] int Flush(Handle handle);
// Gives a new file the target's owner where the system lets this process do that.
void KeepOwner(const ReplaceTarget& target, const std::string& temp);

enum class LinkOutcome { Linked, NameTaken, NotSupported, Failed };
// A second name for a file. NotSupported: the file system has no hard links here.
[[nodiscard]] LinkOutcome HardLink(const std::string& existing, const std::string& name);
// Puts temp in the target's place in one step, keeping what the target's rights and
// attributes allow.
[[nodiscard]] int MoveIntoPlace(const std::string& temp, const ReplaceTarget& target);
// Renames from to to, replacing a file there.
[[nodiscard]] bool MoveReplacing(const std::string& from, const std::string& to);
void RemoveName(const std::string& path);
// Makes a rename in the folder of path last through a crash, where the system needs that.
void SyncFolderOf(const std::string& path);

// The regular files in folder whose names begin with prefix, with their last write times in
// seconds since 1970. Links, folders and devices are left out.
struct FolderEntry {
    std::string name;
    int64_t modified = 0;
};
[[nodiscard]] std::vector<FolderEntry> FilesStartingWith(const std::string& folder,
                                                         const std::string& prefix);

// Opens the lock file, creating it when missing; a link at its name is never followed.
[[nodiscard]] int OpenLockFile(const std::string& path, Handle& handle);
enum class TryLockOutcome { Locked, Held, Failed };
// Takes the exclusive lock of the whole file if nobody holds it; never waits.
[[nodiscard]] TryLockOutcome TryLockExclusive(Handle handle, int& error);
void Unlock(Handle handle);

}  // namespace common::native
