#include "installer/installer.h"

#include <cstdio>
#include <new>
#include <sstream>

#include "installer/car_config.h"
#include "installer/expand_file.h"
#include "installer/undo_journal.h"
#include "platform/file_functions.h"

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

// The whole data file into stream; false when it cannot be read (or held in memory).
bool ReadDataFile(const std::string& path, std::stringstream& stream) {
    std::string bytes;
    if (!ReadWholeFile(path, kMaxWholeFileSize, bytes).ok()) {
        return false;
    }
    stream.str(std::move(bytes));
    return true;
}

}  // namespace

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
    // Kept only to be shown when the installation fails.
    const ExpandFileResult expansion = ExpandArchiveFile(dataPath);

    if (!CanOpenForWriting(dataPath)) {
        messages.ShowMessage("ERROR: Failed to open file: " + dataPath);
        return false;
    }
    CarRecord& record = found.record;
    const uint32_t offset = readCar(record);
    if (offset == 0) {
        return false;
    }
    found.recordRead = true;
    found.offset = offset;

    // The record is patched into the data in memory and the file replaced whole, so that
    // after any failure the slot still holds the old record, never part of each.
    std::stringstream data(std::ios::in | std::ios::out | std::ios::binary);
    if (!ReadDataFile(dataPath, data)) {
        messages.ShowMessage("ERROR: Failed to open file: " + dataPath);
        return false;
    }

    // The record in the slot goes into the journal, safely on disk, before the slot changes.
    const std::string journalPath = UndoJournalPath(dataPath);
    std::string journalProblem;
    const auto keepInJournal = [&](const CarRecord& present) {
        UndoJournal journal;
        switch (LoadUndoJournal(journalPath, journal)) {
            case JournalLoad::Loaded:
            case JournalLoad::Missing:
                break;
            case JournalLoad::OpenFailed:
                journalProblem = "ERROR: Failed to open file: " + journalPath;
                return false;
            case JournalLoad::Damaged:
                // Replacing it would lose the stock records it may still hold.
                journalProblem = "ERROR: Corrupted file: " + journalPath;
                return false;
        }
        switch (NoteInstall(journal, CarSlotAt(offset), present, record)) {
            case JournalNote::Unchanged:
                return true;
            case JournalNote::Noted:
                if (SaveUndoJournal(journalPath, journal)) {
                    return true;
                }
                break;
            case JournalNote::Full:
                break;
        }
        journalProblem = "ERROR: Failed to write file: " + journalPath;
        return false;
    };
    InstallResult installed = InstallCarRecord(data, offset, record, &found.present, keepInJournal);
    found.presentRead = installed != InstallResult::SlotNotInData;
    if (installed == InstallResult::Installed) {
        const std::string patched = std::move(*data.rdbuf()).str();
        const auto bytes = std::span<const uint8_t>(
            reinterpret_cast<const uint8_t*>(patched.data()), patched.size());
        if (!ReplaceFileContents(dataPath, bytes).ok()) {
            installed = InstallResult::WriteFailed;
        }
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
