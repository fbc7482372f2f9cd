/*
 * Replaces a file's content by writing a temporary file beside it and moving that over the target,
 * so a failure before the move leaves the old content under its name. ReplaceFileContents checks
 * the target, has WriteTemporary run the producer through a ReplaceWriteSink, asks LinkBackup for
 * a second name for the old content, and then moves. Temporary names come from ReplaceTempPath and
 * NextReplaceToken, and RemoveStaleTemporaries recognises leftovers by the same pattern. The test
 * seam is one static object shared by all threads and read without a lock, so it must not change
 * while a replace runs.
 */
#include "platform/replace_file.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <string_view>

#include "platform/file_functions.h"
#include "platform/file_primitives.h"
#include "platform/path.h"

namespace common {
namespace {

// Spreads a change in any input bit over the whole result. Each step can be undone in 64 bits (a
// shift-xor or an odd factor), so different inputs give different results until the caller cuts
// them to 32 bits.
uint64_t Mix(uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

uint64_t ProcessSeed() {
    uint64_t seed = 0;
    try {
        std::random_device device;
        // Widened before the shift, because shifting a 32-bit value by 32 is undefined. If the
        // device throws, seed is still 0.
        seed = (uint64_t{device()} << 32) ^ device();
    } catch (...) {
        // No entropy source: the clock and the address below still differ between runs.
    }
    int local = 0;
    return seed ^ reinterpret_cast<uintptr_t>(&local) ^
           static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

}  // namespace

ReplaceSeam& ReplaceSeamForTesting() {
    static ReplaceSeam seam;
    return seam;
}

int InjectedReplaceFailure(ReplaceStep step) {
    const auto& seam = ReplaceSeamForTesting();
    return seam.failStep ? seam.failStep(step) : 0;
}

uint32_t NextReplaceToken() {
    if (const auto& seam = ReplaceSeamForTesting(); seam.nextToken) {
        return seam.nextToken();
    }
    // Drawn once, on the first call without a seam; later calls differ through the clock and the
    // counter. The counter separates calls that fall in the same clock tick. Tokens can still
    // repeat once cut to 32 bits, which is why the callers try again when a name is taken.
    static const uint64_t seed = ProcessSeed();
    static std::atomic<uint64_t> counter{0};
    const auto now =
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return static_cast<uint32_t>(Mix(seed ^ Mix(now + counter.fetch_add(1))));
}

bool ReplaceWriteSink::WriteOut(const uint8_t* bytes, std::size_t length) {
    // The failure sticks: after one failed write, write_ is not called again, so nothing lands in
    // the file behind a gap. An empty piece counts as written without a call.
    failed_ = failed_ || (length > 0 && !write_(bytes, length));
    return !failed_;
}

bool ReplaceWriteSink::Append(std::span<const uint8_t> bytes) {
    if (failed_) {
        return false;
    }
    if (gathered_.size() + bytes.size() <= kReplaceWriteSize) {
        // Reserved once at full size, so gathering does not reallocate on the way up to
        // kReplaceWriteSize.
        if (gathered_.capacity() == 0) {
            gathered_.reserve(kReplaceWriteSize);
        }
        gathered_.insert(gathered_.end(), bytes.begin(), bytes.end());
        return true;
    }
    // What is gathered goes first, so that the order stays; a large piece is not copied.
    const bool ok = WriteOut(gathered_.data(), gathered_.size());
    gathered_.clear();
    if (!ok) {
        return false;
    }
    // With 400000 bytes gathered, a piece of 200000 exceeds 524288: the 400000 are written and the
    // piece starts the next batch. A piece of 600000 is written straight from the caller's memory
    // after them.
    if (bytes.size() >= kReplaceWriteSize) {
        return WriteOut(bytes.data(), bytes.size());
    }
    gathered_.insert(gathered_.end(), bytes.begin(), bytes.end());
    return true;
}

bool ReplaceWriteSink::Finish() {
    // Must be called once the last piece is in, or the gathered tail never reaches the file. With
    // nothing gathered it writes nothing and succeeds, which is how an empty file comes about.
    const bool ok = !failed_ && WriteOut(gathered_.data(), gathered_.size());
    gathered_.clear();
    return ok;
}

namespace {

// A step's outcome as the test seam may override it: 0, or the error it failed with.
int Checked(ReplaceStep step, int error) {
    // The real call has already run when its result arrives here as an argument, so an injected
    // failure replaces the result and not the work.
    if (const int injected = InjectedReplaceFailure(step)) {
        return injected;
    }
    return error;
}

// Creates a file of its own next to target (never opening anything already there), writes what
// the producer gives, flushes and closes it. On success tempPath names it; on failure nothing
// is left.
ReplaceResult WriteTemporary(const native::ReplaceTarget& target, const ContentProducer& produce,
                             std::string& tempPath) {
    native::Handle handle = native::kNoHandle;
    int error = 0;
    auto outcome = native::CreateOutcome::NameTaken;
    // Only a taken name leads to another attempt, each with a new token; any other outcome ends
    // the loop.
    for (int attempt = 0;
         attempt < kReplaceTempAttempts && outcome == native::CreateOutcome::NameTaken; ++attempt) {
        tempPath = ReplaceTempPath(target.path, NextReplaceToken());
        if (tempPath.empty()) {
            return ReplaceFailure(ReplaceStatus::TempCreateFailed, native::kNameTooLong);
        }
        if (const int injected = InjectedReplaceFailure(ReplaceStep::CreateTemp)) {
            return ReplaceFailure(ReplaceStatus::TempCreateFailed, injected);
        }
        outcome = native::CreateExclusive(tempPath, target, handle, error);
    }
    if (outcome != native::CreateOutcome::Created) {
        return ReplaceFailure(ReplaceStatus::TempCreateFailed, error);
    }

    int writeError = 0;
    // The sink stops calling this after a failure, so writeError keeps the code of the first write
    // that failed.
    ReplaceWriteSink sink([handle, &writeError](const uint8_t* bytes, std::size_t length) {
        writeError = native::WriteAll(handle, bytes, length);
        return writeError == 0;
    });
    bool produced = false;
    bool written = false;
    try {
        produced = produce(sink);
        written = produced && sink.Finish();
    } catch (...) {
        // The producer's exception goes on to the caller, but the file must not stay behind. It is
        // closed before removal, since Windows can refuse to delete a file that is still open.
        native::Close(handle);
        native::RemoveName(tempPath);
        throw;
    }
    // A producer that gives false is reported as ProducerFailed with code 0, whatever the writes
    // did. One that wants a write error reported gives true and leaves it to Finish.
    if (!produced) {
        native::Close(handle);
        native::RemoveName(tempPath);
        return ReplaceFailure(ReplaceStatus::ProducerFailed, 0);
    }
    // Cleared because CreateExclusive may have set it for an earlier name that was taken.
    error = 0;
    if (const int injected = InjectedReplaceFailure(ReplaceStep::Write)) {
        error = injected;
    } else if (!written) {
        // The fallback keeps error non-zero, so that a failed write cannot pass for success below.
        error = writeError != 0 ? writeError : native::kWriteFault;
    }
    // Flushed while the handle is open and before the caller moves the file, so that the target's
    // name does not come to stand for content that was never flushed.
    if (error == 0) {
        error = Checked(ReplaceStep::Flush, native::Flush(handle));
    }
    // Closed on failure as well; its own error counts only when nothing failed earlier.
    const int closeError = native::Close(handle);
    if (error == 0) {
        error = Checked(ReplaceStep::Close, closeError);
    }
    if (error != 0) {
        native::RemoveName(tempPath);
        return ReplaceFailure(ReplaceStatus::WriteFailed, error);
    }
    return {};
}

// A second name for the current content under a fresh temporary name, for the backup: a hard
// link where the file system has them, a flushed copy otherwise. Empty when neither works.
std::string LinkBackup(const native::ReplaceTarget& target) {
    if (InjectedReplaceFailure(ReplaceStep::LinkBackup) != 0) {
        return {};
    }
    for (int attempt = 0; attempt < kReplaceTempAttempts; ++attempt) {
        const std::string name = ReplaceTempPath(target.path, NextReplaceToken());
        if (name.empty()) {
            return {};
        }
        const native::LinkOutcome linked = native::HardLink(target.path, name);
        if (linked == native::LinkOutcome::Linked) {
            return name;
        }
        if (linked == native::LinkOutcome::Failed) {
            return {};
        }
        // A taken name goes round again with a new token. Without hard links, or after the last
        // attempt, the copy below takes over.
        if (linked == native::LinkOutcome::NotSupported) {
            break;
        }
    }
    native::Handle handle = native::kNoHandle;
    int error = 0;
    if (native::OpenForReading(target.path, handle, error, /*noFollow=*/true) !=
        native::OpenOutcome::Opened) {
        return {};
    }
    // Copied a chunk at a time: the old content is never held whole.
    const auto copy = [handle](ContentSink& sink) {
        // Eight chunks of 65536 fill one gathered write of 524288 bytes exactly.
        std::vector<uint8_t> chunk(65536);
        for (;;) {
            std::size_t got = 0;
            if (native::ReadSome(handle, chunk.data(), chunk.size(), got) != 0) {
                return false;
            }
            if (got == 0) {
                return true;
            }
            // The result can be passed over here: the sink remembers a failed write, and Finish
            // reports it to WriteTemporary.
            sink.Append(std::span<const uint8_t>(chunk.data(), got));
        }
    };
    std::string name;
    bool ok = false;
    try {
        // A backup that cannot be made does not stop the replace, so even an exception ends as an
        // empty name. WriteTemporary has removed its file by then.
        ok = WriteTemporary(target, copy, name).ok();
    } catch (...) {
        ok = false;
    }
    native::Close(handle);
    return ok ? name : std::string();
}

bool IsHexDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace

void RemoveStaleTemporaries(const std::string& target, std::chrono::seconds age) {
    constexpr std::size_t kDigits = 8;
    // Token 0 only gives the shape of the name. For "d/a.txt" the pattern is "d/a.txt~00000000"
    // and the prefix searched for in the folder is "a.txt~".
    const std::string pattern = ReplaceTempPath(target, 0);
    const std::string folder = FolderOf(pattern);
    const std::size_t tilde = pattern.rfind('~');
    // A name cut so short that its digits were cut too is no name of the pattern.
    if (tilde == std::string::npos || tilde < folder.size() ||
        pattern.size() - tilde - 1 != kDigits) {
        return;
    }
    const std::string prefix = pattern.substr(folder.size(), tilde + 1 - folder.size());
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    for (const auto& file : native::FilesStartingWith(folder, prefix)) {
        const std::string_view digits = std::string_view(file.name).substr(prefix.size());
        // All three conditions protect files that are not leftovers: "a.txt~old" has the wrong
        // length and "a.txt~ABCDEF01" has capitals, which ReplaceTempPath does not produce. With
        // an age of 600, a file 600 seconds old stays and one of 601 goes; a time in the future
        // gives a negative age and stays.
        if (digits.size() == kDigits && IsHexDigits(digits) && now - file.modified > age.count()) {
            native::RemoveName(folder + file.name);
        }
    }
}

ReplaceResult ReplaceFileContents(const std::string& path, const ContentProducer& produce,
                                  const ReplaceOptions& options) {
    native::ReplaceTarget target;
    if (const int error = native::InspectReplaceTarget(path, target); error != 0) {
        return ReplaceFailure(ReplaceStatus::TempCreateFailed, error);
    }
    if (target.notRegular) {
        return ReplaceFailure(ReplaceStatus::NotRegularFile, target.notRegularError);
    }
    // Asked before the producer runs, so that no content is made for a target that could not be
    // replaced anyway.
    if (const int error = native::CheckReplaceable(target); error != 0) {
        return ReplaceFailure(ReplaceStatus::ReplaceFailed, error);
    }
    RemoveStaleTemporaries(target.path, kStaleTemporaryAge);

    std::string temp;
    if (ReplaceResult written = WriteTemporary(target, produce, temp); !written.ok()) {
        return written;
    }
    native::KeepOwner(target, temp);

    const auto backup =
        options.keepBackup && target.exists ? BackupName(target.path) : std::nullopt;
    // Taken before the move, because afterwards the target's name no longer leads to the old
    // content.
    const std::string backupTemp = backup ? LinkBackup(target) : std::string();

    int error = InjectedReplaceFailure(ReplaceStep::Replace);
    if (error == 0) {
        error = native::MoveIntoPlace(temp, target);
    }
    if (error != 0) {
        // The target still has its old content here, so both temporary names go and an earlier
        // backup stays as it was.
        native::RemoveName(temp);
        if (!backupTemp.empty()) {
            native::RemoveName(backupTemp);
        }
        return ReplaceFailure(ReplaceStatus::ReplaceFailed, error);
    }
    ReplaceResult result;
    // The backup gets its final name only after the replace succeeded. A failure here shows in
    // backupMade alone, since the new content is already in place. A non-empty backupTemp implies
    // that backup has a value.
    if (!backupTemp.empty()) {
        result.backupMade = InjectedReplaceFailure(ReplaceStep::MoveBackup) == 0 &&
                            native::MoveReplacing(backupTemp, *backup);
        if (!result.backupMade) {
            native::RemoveName(backupTemp);
        }
    }
    // Comes last, so that it covers the moves of both the new content and the backup.
    native::SyncFolderOf(target.path);
    return result;
}

// Gives 0 on success, -1 for a length of zero or less, which leaves the file untouched, and -2
// when the replace fails at whatever step. It therefore cannot be used to empty a file.
int32_t WriteWholeFile(const std::string& path, const uint8_t* bytes, int32_t length) {
    if (length <= 0) {
        return -1;
    }
    const auto size = static_cast<std::size_t>(length);
    return ReplaceFileContents(path, std::span<const uint8_t>(bytes, size)).ok() ? 0 : -2;
}

// Only the view is captured, not the bytes, so they must stay valid until the call returns.
ReplaceResult ReplaceFileContents(const std::string& path, std::span<const uint8_t> bytes,
                                  const ReplaceOptions& options) {
    return ReplaceFileContents(
        path,
        [bytes](ContentSink& sink) {
            sink.Append(bytes);
            return true;  // a failed write is the replace's to report
        },
        options);
}

std::string ReplaceTempPath(const std::string& target, uint32_t token) {
    constexpr std::size_t kMaxPath = 259;
    static const char kHex[] = "0123456789abcdef";
    std::string digits(8, '0');
    // Filled from the right, four bits at a time: token 0x1a2b gives "00001a2b".
    for (int i = 7; i >= 0; --i, token >>= 4) {
        digits[static_cast<std::size_t>(i)] = kHex[token & 0xF];
    }
    const std::string folder = FolderOf(target);
    const std::string name = target.substr(folder.size());
    const std::size_t limit = std::max(kMaxPath, target.size());
    if (folder.size() + 2 > limit) {
        return {};
    }
    const std::size_t room = limit - folder.size();  // for the name, "~" and the digits
    // With a folder part of 252 characters, room is 7: the name is dropped and "~" with the first
    // six digits makes 259.
    if (room < 1 + digits.size()) {
        return folder + "~" + digits.substr(0, room - 1);
    }
    // A target of 300 characters with a folder part of 10 has room for 290, so 281 characters of
    // the name stay and the result is 300 long again.
    const std::size_t keep = std::min(name.size(), room - 1 - digits.size());
    return folder + name.substr(0, keep) + "~" + digits;
}

}  // namespace common
