#include "installer/installer.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <exception>
#include <new>
#include <istream>
#include <optional>
#include <span>
#include <streambuf>
#include <vector>

#include "installer/car_config.h"
#include "installer/expand_file.h"
#include "installer/undo_journal.h"
#include "platform/file_functions.h"
#include "platform/update_lock.h"

using common::CanOpenForWriting;
using common::FileDialogs;
using common::FileFilter;
using common::FileHead;
using common::kMaxWholeFileSize;
using common::kOfnExplorer;
using common::kOfnFileMustExist;
using common::kPathSeparator;
using common::Messages;
using common::ReadFileBytes;
using common::ReadFileHead;
using common::ReadWholeFile;
using common::ReplaceFileContents;

namespace carsetta {

std::string DataPathOf(const std::string& gameFolder) {
    return gameFolder + "GLOBAL" + kPathSeparator + "GlobalB.lzc";
}

std::string FormatCode(int value) {
    if (value == 0) {
        return "0";
    }
    char text[16] = {};
    std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(value));
    return text;
}

namespace {

// The whole data file; false when it cannot be read (or held in memory: then noRoom).
bool ReadDataFile(const std::string& path, std::vector<uint8_t>& bytes, bool& noRoom) {
    const common::ReadResult read = ReadWholeFile(path, kMaxWholeFileSize, bytes);
    noRoom = read.status == common::ReadStatus::NoMemory;
    return read.ok();
}

// A stream over bytes held elsewhere, so that the data are patched where they lie, not copied
// into a stream and out again. Reads and writes stop at the end of the bytes.
class SpanStreamBuf : public std::streambuf {
public:
    explicit SpanStreamBuf(std::span<uint8_t> bytes)
        : begin_(reinterpret_cast<char*>(bytes.data())), end_(begin_ + bytes.size()) {
        setg(begin_, begin_, end_);
        setp(begin_, end_);
    }

protected:
    pos_type seekoff(off_type off, std::ios_base::seekdir dir,
                     std::ios_base::openmode which) override {
        const std::ptrdiff_t size = end_ - begin_;
        std::ptrdiff_t from = 0;
        if (dir == std::ios_base::cur) {
            from = ((which & std::ios_base::in) != 0 ? gptr() : pptr()) - begin_;
        } else if (dir == std::ios_base::end) {
            from = size;
        }
        const std::ptrdiff_t at = from + static_cast<std::ptrdiff_t>(off);
        if (at < 0 || at > size) {
            return pos_type(off_type(-1));
        }
        if ((which & std::ios_base::in) != 0) {
            setg(begin_, begin_ + at, end_);
        }
        if ((which & std::ios_base::out) != 0) {
            setp(begin_ + at, end_);
        }
        return pos_type(static_cast<off_type>(at));
    }
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override {
        return seekoff(off_type(pos), std::ios_base::beg, which);
    }

private:
    char* begin_;
    char* end_;
};

}  // namespace

std::string LockProblemMessage(const common::UpdateLock& lock, const std::string& dataPath) {
    if (lock.status() == common::LockStatus::Held) {
        return "ERROR: File is in use: " + dataPath +
               "\r\nAnother installation or restore is changing it. Try again when it has ended.";
    }
    return "ERROR: Failed to open file: " + dataPath;
}

uint32_t ReadCarConfig(FileDialogs& dialogs, Messages& messages, CarRecord& record) {
    const std::string path =
        dialogs.ChooseOpenFile(nullptr, FileFilter{"Tarvo:U CarConfig (*.u1car)", "*.u1car"},
                               "u1car", kOfnExplorer | kOfnFileMustExist, "");
    if (path.empty()) {
        return 0;
    }
    // Judged by its header before anything of its length is read or allocated.
    std::array<uint8_t, kCarConfigHeaderSize> head{};
    const std::optional<FileHead> file = ReadFileHead(path, head);
    if (!file) {
        messages.ShowMessage("ERROR: Failed to open file: " + path);
        return 0;
    }
    if (file->headSize < kCarConfigHeaderSize ||
        !std::equal(kCarConfigMagic.begin(), kCarConfigMagic.end(), head.begin())) {
        messages.ShowMessage("ERROR: Corrupted file: " + path);
        return 0;
    }
    // Too long to be read whole.
    if (file->fileSize > kMaxWholeFileSize) {
        messages.ShowMessage("ERROR: Failed to open file: " + path);
        return 0;
    }
    const auto length = static_cast<int32_t>(file->fileSize);
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(static_cast<std::size_t>(length));
    } catch (const std::exception&) {
        messages.ShowMessage("ERROR: Can't process file: " + path + "\r\nProbably corrupted.");
        return 0;
    }
    if (ReadFileBytes(path, bytes.data(), length, 0) != 0) {
        messages.ShowMessage("ERROR: Failed to open file: " + path);
        return 0;
    }
    return ReadCarConfigBytes(path, bytes, messages, record);
}

uint32_t ReadCarConfigBytes(const std::string& path, std::span<const uint8_t> file,
                            Messages& messages, CarRecord& record, uint32_t* slot) {
    CarConfigHeader header;
    switch (DecodeCarConfig(file, header, record)) {
        case CarConfigStatus::Decoded:
            if (slot != nullptr) {
                *slot = header.slot;
            }
            return CarSlotOffset(header.slot);
        case CarConfigStatus::Corrupted:
            messages.ShowMessage("ERROR: Corrupted file: " + path);
            return 0;
        case CarConfigStatus::CannotProcess:
            break;
    }
    messages.ShowMessage("ERROR: Can't process file: " + path + "\r\nProbably corrupted.");
    return 0;
}

bool InstallOneCar(FolderDialog& folders, FileDialogs& dialogs, Messages& messages) {
    const std::string folder = folders.ChooseGameFolder(kGameFolderPrompt);
    if (folder.empty()) {
        return false;
    }
    return InstallIntoFolder(
        folder, [&](CarRecord& record) { return ReadCarConfig(dialogs, messages, record); },
        messages);
}

bool InstallIntoFolder(const std::string& folder, const CarReader& readCar, Messages& messages,
                       InstallReport* report) {
    InstallReport local;
    InstallReport& found = report != nullptr ? *report : local;
    const std::string dataPath = DataPathOf(folder);
    // One run at a time reads, changes and writes the data and its journal; a second one
    // waits, and after the wait stops having changed nothing.
    const common::UpdateLock lock = common::LockForUpdate(dataPath);
    if (!lock.ok()) {
        found.lockRefused = true;
        found.lockStatus = lock.status();
        found.lockError = lock.systemError();
        found.lockPath = lock.path();
        messages.ShowMessage(LockProblemMessage(lock, dataPath));
        return false;
    }
    // Expanded in memory only: the expansion reaches the disk in the one write of the data,
    // with the new record in it when there is one.
    ByteBuffer expanded;
    ExpandFileResult expansion =
        ExpandArchiveInMemory(dataPath, expanded, &found.expansionTooLarge);
    const bool expandedNow = expansion == ExpandFileResult::Done;
    // Kept only to be shown when the installation fails.
    found.expansion = expansion;
    // The expansion is written as it would have been without an install.
    const auto writeExpansion = [&] {
        if (expandedNow) {
            expansion = WriteExpansion(dataPath, expanded.Bytes());
            found.expansion = expansion;
        }
    };

    if (!CanOpenForWriting(dataPath)) {
        found.dataNotWritable = true;
        messages.ShowMessage("ERROR: Failed to open file: " + dataPath);
        return false;
    }
    CarRecord& record = found.record;
    const uint32_t offset = readCar(record);
    if (offset == 0) {
        writeExpansion();
        return false;
    }
    found.recordRead = true;
    found.offset = offset;

    // The record is patched into the data in memory and the file replaced whole, so that
    // after any failure the slot still holds the old record, never part of each.
    std::vector<uint8_t> read;
    if (!expandedNow && !ReadDataFile(dataPath, read, found.dataTooLarge)) {
        messages.ShowMessage("ERROR: Failed to open file: " + dataPath);
        return false;
    }
    const std::span<uint8_t> data = expandedNow ? expanded.Bytes() : std::span<uint8_t>(read);
    SpanStreamBuf buffer(data);
    std::iostream stream(&buffer);

    // The record in the slot goes into the journal, safely on disk, before the slot changes.
    // What the journal was is kept, to be put back when the data cannot be written.
    const std::string journalPath = UndoJournalPath(dataPath);
    std::string journalProblem;
    bool journalWritten = false;
    bool journalWasThere = false;
    UndoJournal before;
    const auto keepInJournal = [&](const CarRecord& present) {
        UndoJournal journal;
        switch (LoadUndoJournal(journalPath, journal)) {
            case JournalLoad::Loaded:
                journalWasThere = true;
                break;
            case JournalLoad::Missing:
                break;
            case JournalLoad::OpenFailed:
            case JournalLoad::Link:
                journalProblem = "ERROR: Failed to open file: " + journalPath;
                return false;
            case JournalLoad::Damaged:
                // Replacing it would lose the stock records it may still hold.
                journalProblem = "ERROR: Corrupted file: " + journalPath;
                return false;
        }
        before = journal;
        switch (NoteInstall(journal, CarSlotAt(offset), present, record)) {
            case JournalNote::Unchanged:
                return true;
            case JournalNote::Noted:
                if (SaveUndoJournal(journalPath, journal, &found.journalWrite)) {
                    journalWritten = true;
                    return true;
                }
                break;
            case JournalNote::Full:
                found.journalFull = true;
                break;
        }
        journalProblem = "ERROR: Failed to write file: " + journalPath;
        return false;
    };
    InstallResult installed =
        InstallCarRecord(stream, offset, record, &found.present, keepInJournal);
    found.presentRead = installed != InstallResult::SlotNotInData;
    if (installed == InstallResult::Installed) {
        const common::ReplaceResult written = ReplaceFileContents(dataPath, data);
        found.dataWrite = written;
        if (!written.ok()) {
            // No note of an install that did not happen: the journal goes back to what it was.
            if (journalWritten) {
                (void)(journalWasThere ? SaveUndoJournal(journalPath, before)
                                       : common::RemoveFile(journalPath));
            }
            installed = InstallResult::WriteFailed;
            if (expandedNow) {
                // The data are still compressed on disk, as after a failed expansion.
                expansion = ExpansionWriteResult(written.status);
                found.expansion = expansion;
                installed = InstallResult::SlotNotInData;
                found.presentRead = false;
            }
        }
    } else {
        writeExpansion();
    }
    found.result = installed;
    switch (installed) {
        case InstallResult::NotSameCar:
        case InstallResult::SlotNotInData:
            messages.ShowMessage("ERROR: Mod installation failed, error code: " +
                                 FormatCode(static_cast<int>(expansion)));
            return false;
        case InstallResult::Stopped:
            messages.ShowMessage(journalProblem);
            return false;
        case InstallResult::WriteFailed:
            messages.ShowMessage("ERROR: Failed to write file: " + dataPath);
            return false;
        case InstallResult::Installed:
            break;
    }
    messages.ShowMessage("Car: " + record.Text(kCarNameText) + " (" + record.Text(kCarCodeText) +
                         ")" + "\r\nMod has been installed successfully.");
    return true;
}

}  // namespace carsetta
