#pragma once
// Whole-file helpers with the result codes the document, labels and text exchange rely on.
// Implemented once for POSIX (platform/posix/) and once for Win32 (platform/win32/); both pass the
// same tests. Paths are 8-bit strings in the system's code page.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/path.h"

namespace common {

// True when the file can be opened for reading.
[[nodiscard]] bool FileExists(const std::string& path);

// The file's length in bytes, or -1 when it cannot be opened.
[[nodiscard]] int32_t QueryFileSize(const std::string& path);

// Files this long or longer are never read whole nor allocated: QueryFileSize gives -1 for them.
inline constexpr uint64_t kMaxWholeFileSize = INT32_MAX;

// The file's length, whatever it is, and its first bytes: up to head.size() bytes from offset
// 0 are read into head. So a file is judged by its header before anything of its length is
// allocated. nullopt when the file cannot be opened (or is no regular file) or cannot be read.
struct FileHead {
    uint64_t fileSize = 0;
    std::size_t headSize = 0;  // bytes read into head: the smaller of head.size() and fileSize
};
[[nodiscard]] std::optional<FileHead> ReadFileHead(const std::string& path,
                                                   std::span<uint8_t> head);

// Why a whole file could not be read.
enum class ReadStatus {
    Read,
    Missing,     // nothing has that name
    OpenFailed,  // there, but it cannot be opened (no access, held by another program)
    NotRegular,  // a folder, FIFO or device: never read
    TooLarge,    // longer than the limit: nothing of it allocated
    NoMemory,    // within the limit, but no room for it
    ReadFailed,
    Changed,  // shorter than its size when it was read
};

struct ReadResult {
    ReadStatus status = ReadStatus::Read;
    int systemError = 0;    // errno / GetLastError() of the failing step, 0 when none
    uint64_t fileSize = 0;  // the file's size, once it was found
    [[nodiscard]] bool ok() const { return status == ReadStatus::Read; }
};

// The whole of a regular file into bytes (emptied first), when its size is at most limit.
// bytes is left empty on every failure.
[[nodiscard]] ReadResult ReadWholeFile(const std::string& path, uint64_t limit,
                                       std::vector<uint8_t>& bytes);
[[nodiscard]] ReadResult ReadWholeFile(const std::string& path, uint64_t limit, std::string& bytes);

// 0 when count bytes were read from offset into buffer; tested in this order:
// -1 the file cannot be sized, -2 offset + count exceeds the size, -3 offset is negative,
// -4 count is 0 or less. A read that then fails gives -1 as well.
[[nodiscard]] int32_t ReadFileBytes(const std::string& path, uint8_t* buffer, int32_t count,
                                    int32_t offset);

// 0 written; -1 length is 0 or less (nothing created); -2 the file cannot be created or the
// bytes did not all reach it. Goes through ReplaceFileContents, so a failure leaves the file
// as it was; a read-only file is replaced.
[[nodiscard]] int32_t WriteWholeFile(const std::string& path, const uint8_t* bytes, int32_t length);

// The backup name: path + ".bak", or nullopt when it would not fit in 259 characters.
[[nodiscard]] std::optional<std::string> BackupName(const std::string& path);

// True when an existing file can be opened for writing; nothing is created, truncated or changed.
[[nodiscard]] bool CanOpenForWriting(const std::string& path);

// Removes a file; true when it is gone.
bool RemoveFile(const std::string& path);

// The one way a whole file is written. The bytes go to a temporary file that this call
// creates exclusively in the target's folder, are flushed to disk and closed with every error
// checked, and then replace the target in one step: at every instant the path holds the whole
// old or the whole new content. The target keeps its permissions (its read-only attribute is
// cleared); a symlink is followed and the file it points to is replaced in that file's folder.
// A target that is no regular file (folder, FIFO, device) is refused without being opened.
// ProducerFailed: the producer of the content gave up (see ContentProducer); the caller knows why.
enum class ReplaceStatus {
    Replaced,
    NotRegularFile,
    TempCreateFailed,
    WriteFailed,
    ReplaceFailed,
    ProducerFailed,
};

struct ReplaceOptions {
    // The previous content ends up in path + ".bak"; an older .bak is replaced only once the new
    // content is safely in place, so a failed replace leaves both as they were.
    bool keepBackup = false;
};

struct ReplaceResult {
    ReplaceStatus status = ReplaceStatus::Replaced;
    int systemError = 0;      // errno / GetLastError() of the failing step, 0 when none
    bool backupMade = false;  // keepBackup asked and the .bak now holds the previous content
    [[nodiscard]] bool ok() const { return status == ReplaceStatus::Replaced; }
};

// Takes a content piece by piece, in order.
class ContentSink {
public:
    virtual ~ContentSink() = default;
    // False once the content can no longer be taken (a write failed): later pieces are dropped,
    // and the producer may still go on, to find out whether it would have failed itself.
    virtual bool Append(std::span<const uint8_t> bytes) = 0;
    // About how many bytes the whole content will take, when the producer can tell: a sink
    // that holds it can make room once instead of growing.
    virtual void ExpectSize(uint64_t /*total*/) {}
    // True for a sink that keeps nothing, not even a count: a producer run only to learn
    // whether it would fail may then check all it checks and make no bytes.
    [[nodiscard]] virtual bool Discards() const { return false; }
    bool Append(std::string_view text) {
        return Append(
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    }
};

// Hands a whole content to the sink in pieces of any size. False when it cannot give the
// whole content (a text that cannot be converted, found half way): the replace then leaves the
// target as it was and gives ProducerFailed, even when a write failed too. A producer may
// throw; the temporary file is removed and the exception passed on.
using ContentProducer = std::function<bool(ContentSink&)>;

// Counts the bytes, keeps none.
class CountingSink final : public ContentSink {
public:
    bool Append(std::span<const uint8_t> bytes) override {
        size_ += bytes.size();
        return true;
    }
    using ContentSink::Append;
    [[nodiscard]] uint64_t Size() const { return size_; }

private:
    uint64_t size_ = 0;
};

// Keeps nothing.
class DiscardingSink final : public ContentSink {
public:
    bool Append(std::span<const uint8_t> /*bytes*/) override { return true; }
    using ContentSink::Append;
    [[nodiscard]] bool Discards() const override { return true; }
};

[[nodiscard]] ReplaceResult ReplaceFileContents(const std::string& path,
                                                const ContentProducer& produce,
                                                const ReplaceOptions& options = {});
// The whole content at once: a producer that hands it over in one piece.
[[nodiscard]] ReplaceResult ReplaceFileContents(const std::string& path,
                                                std::span<const uint8_t> bytes,
                                                const ReplaceOptions& options = {});

// The system's own words for an errno / GetLastError() code ("No such file or directory").
[[nodiscard]] std::string SystemErrorText(int systemError);

}  // namespace common
