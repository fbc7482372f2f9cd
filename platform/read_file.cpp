// The one bounded whole-file read, over each platform's open, size and read.
#include <new>

#include "platform/file_functions.h"
#include "platform/file_primitives.h"

namespace common {
namespace {

ReadResult Failed(ReadStatus status, int error, uint64_t size = 0) {
    return {status, error, size};
}

// Serves both overloads, so Bytes must hold one-byte elements. On failure bytes ends empty: no
// caller gets a partly read file.
template <typename Bytes>
ReadResult ReadInto(const std::string& path, uint64_t limit, Bytes& bytes) {
    bytes.clear();
    native::Handle handle = native::kNoHandle;
    int error = 0;
    switch (native::OpenForReading(path, handle, error)) {
        case native::OpenOutcome::Opened:
            break;
        case native::OpenOutcome::Missing:
            return Failed(ReadStatus::Missing, error);
        case native::OpenOutcome::NotRegular:
            return Failed(ReadStatus::NotRegular, error);
        case native::OpenOutcome::Failed:
            return Failed(ReadStatus::OpenFailed, error);
    }
    // Declared only after a successful open, so every later return closes the handle once.
    struct Closer {
        native::Handle handle;
        ~Closer() { native::Close(handle); }
    } closer{handle};

    uint64_t size = 0;
    if ((error = native::SizeOf(handle, size)) != 0) {
        return Failed(ReadStatus::ReadFailed, error);
    }
    // Measured before anything of its size is allocated.
    if (size > limit || size > bytes.max_size()) {
        return Failed(ReadStatus::TooLarge, 0, size);
    }
    // The max_size check above keeps resize from throwing length_error, which this catch would not
    // take.
    try {
        bytes.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        return Failed(ReadStatus::NoMemory, 0, size);
    }
    std::size_t done = 0;
    // A read may return less than asked: for 10 bytes, reads of 6 and 4 move done from 0 to 6 to
    // 10. An empty file skips the loop.
    while (done < bytes.size()) {
        std::size_t got = 0;
        error = native::ReadSome(handle, reinterpret_cast<uint8_t*>(bytes.data()) + done,
                                 bytes.size() - done, got);
        // Without an error, zero bytes here mean the file ended before its measured size, hence
        // Changed. Growth goes unnoticed, since the loop stops at that size.
        if (error != 0 || got == 0) {
            bytes = Bytes();
            return Failed(error != 0 ? ReadStatus::ReadFailed : ReadStatus::Changed, error, size);
        }
        done += got;
    }
    return {ReadStatus::Read, 0, size};
}

}  // namespace

ReadResult ReadWholeFile(const std::string& path, uint64_t limit, std::vector<uint8_t>& bytes) {
    return ReadInto(path, limit, bytes);
}

ReadResult ReadWholeFile(const std::string& path, uint64_t limit, std::string& bytes) {
    return ReadInto(path, limit, bytes);
}

}  // namespace common
