#include "installer/installer.h"

#include <cstdio>
#include <new>
#include <sstream>

#include "installer/car_config.h"
#include "installer/expand_file.h"
#include "installer/undo_journal.h"
#include "platform/file_functions.h"
#include "platform/update_lock.h"

using common::CanOpenForWriting;
using common::FileDialogs;
using common::kMaxWholeFileSize;
using common::kPathSeparator;
using common::Messages;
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

// The whole data file; false when it cannot be read (or held in memory).
bool ReadDataFile(const std::string& path, std::string& bytes) {
    return ReadWholeFile(path, kMaxWholeFileSize, bytes).ok();
}

std::span<const uint8_t> BytesOf(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace

std::string LockProblemMessage(const common::UpdateLock& lock, const std::string& dataPath) {
    if (lock.status() == common::LockStatus::Held) {
        return "ERROR: File is in use: " + dataPath +
               "\r\nAnother installation or restore is changing it. Try again when it has ended.";
    }
    return "ERROR: Failed to open file: " + dataPath;
}

void RunInstaller(FolderDialog& folders, FileDialogs& dialogs, Messages& messages) {
    (void)InstallOneCar(folders, dialogs, messages);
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
        messages.ShowMessage(LockProblemMessage(lock, dataPath));
        return false;
    }
    // Expanded in memory only: the expansion reaches the disk in the one write of the data,
    // with the new record in it when there is one.
    std::string data;
    ExpandFileResult expansion = ExpandArchiveInMemory(dataPath, data);
    const bool expandedNow = expansion == ExpandFileResult::Done;
    // Kept only to be shown when the installation fails.
    found.expansion = expansion;
    // The expansion is written as it would have been without an install.
    const auto writeExpansion = [&] {
        if (expandedNow) {
            expansion = WriteExpansion(dataPath, data);
            found.expansion = expansion;
        }
    };

    if (!CanOpenForWriting(dataPath)) {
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
    if (!expandedNow && !ReadDataFile(dataPath, data)) {
        messages.ShowMessage("ERROR: Failed to open file: " + dataPath);
        return false;
    }
    std::stringstream stream(std::ios::in | std::ios::out | std::ios::binary);
    stream.str(std::move(data));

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
                if (SaveUndoJournal(journalPath, journal)) {
                    journalWritten = true;
                    return true;
                }
                break;
            case JournalNote::Full:
                break;
        }
        journalProblem = "ERROR: Failed to write file: " + journalPath;
        return false;
    };
    InstallResult installed =
        InstallCarRecord(stream, offset, record, &found.present, keepInJournal);
    found.presentRead = installed != InstallResult::SlotNotInData;
    data = std::move(*stream.rdbuf()).str();
    if (installed == InstallResult::Installed) {
        const common::ReplaceResult written = ReplaceFileContents(dataPath, BytesOf(data));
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
