#pragma once
// The few file operations each platform gives (posix/ and win32/file_primitives.cpp), over
// which the whole-file read and the safe replace are written once. Errors are errno (POSIX)
// or GetLastError() (Windows) codes, 0 for success. For the platform layer itself; callers use
// file_functions.h.

#include <cstddef>
#include <cstdint>
#include <string>

namespace common::native {

// A file descriptor or a HANDLE; both use -1 for none.
using Handle = intptr_t;
inline constexpr Handle kNoHandle = -1;

// The system's codes for the failures the shared code names itself.
extern const int kNameTooLong;
extern const int kWriteFault;

enum class OpenOutcome { Opened, Missing, NotRegular, Failed };

// Opens an existing regular file for reading, never waiting for a FIFO's writer or a device.
// Missing: nothing has that name (or a folder on its way is missing).
[[nodiscard]] OpenOutcome OpenForReading(const std::string& path, Handle& handle, int& error);
[[nodiscard]] int SizeOf(Handle handle, uint64_t& size);
// Up to length bytes at the current position; got is 0 at the end of the file.
[[nodiscard]] int ReadSome(Handle handle, uint8_t* buffer, std::size_t length, std::size_t& got);
// Closes the handle in every case; the error of the close.
int Close(Handle handle);

// Opens the lock file, creating it when missing; a link at its name is never followed.
[[nodiscard]] int OpenLockFile(const std::string& path, Handle& handle);
enum class TryLockOutcome { Locked, Held, Failed };
// Takes the exclusive lock of the whole file if nobody holds it; never waits.
[[nodiscard]] TryLockOutcome TryLockExclusive(Handle handle, int& error);
void Unlock(Handle handle);

}  // namespace common::native
