#include "editor/editor.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <exception>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "core/labels.h"
#include "platform/file_functions.h"

using common::FileExists;
using common::FileFilter;
using common::FileHead;
using common::FolderOf;
using common::GetExeDirectory;
using common::kMaxWholeFileSize;
using common::kOfnFileMustExist;
using common::ReadWholeFile;
using common::ReplaceFileContents;
using common::ReplaceOptions;
using common::ReplaceResult;

namespace lexinor {
namespace {

constexpr uint32_t kOpenFlags = kOfnFileMustExist;
constexpr const char* kLabelsFileName = "Labels.bin";

std::string Hex(uint32_t value) {
    char buffer[8];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
    return {buffer, result.ptr};
}

}  // namespace

void Editor::CloseFile() {
    EntryList& list = seams_.list;
    documentPath.clear();
    fileBytes.clear();
    fileBytes.shrink_to_fit();
    fileSize = 0;
    seams_.window.SetTitle(kTitle);
    if (list.GetRowCount() > 0) {
        list.SetRedraw(false);
        list.DeleteAllRows();
        list.SetRedraw(true);
    }
    seams_.window.SetEditText({});
    seams_.window.EnableApply(false);
    // The edit box no longer holds any entry's text.
    entrySelected_ = false;
    selectedId_.clear();
    if (documentOpen) {
        seams_.status.SetText(GetUiText("Info_FileClosed"), 0);
        documentOpen = false;
    }
    seams_.status.SetText({}, 1);
    seams_.status.SetText({}, 2);
    seams_.window.SetDocumentMenus(false);
}

LanguageFileCheck Editor::ReadDocument(const std::string& path) {
    std::array<uint8_t, kLanguageHeaderSize> head{};
    const std::optional<FileHead> file = openFunctions.readFileHead(path, head);
    if (!file) {
        return LanguageFileCheck::InvalidSize;
    }
    const LanguageFileCheck headCheck = CheckLanguageHeader(std::span(head).first(file->headSize));
    if (headCheck != LanguageFileCheck::Accepted) {
        return headCheck;
    }
    if (file->fileSize > kMaxWholeFileSize) {
        return LanguageFileCheck::InvalidSize;
    }
    const auto size = static_cast<int32_t>(file->fileSize);
    std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
    if (openFunctions.readFileBytes(path, bytes.data(), size, 0) != 0) {
        return LanguageFileCheck::InvalidSize;
    }
    // Tested whole again: the file may have changed since its header was read.
    const LanguageFileCheck check = CheckLanguageFile(bytes);
    if (check == LanguageFileCheck::Accepted) {
        fileBytes = std::move(bytes);
        fileSize = static_cast<uint32_t>(fileBytes.size());
    }
    return check;
}

void Editor::ListEntries() {
    EntryList& list = seams_.list;
    const LanguageFileView view(fileBytes);
    // An accepted file holds its whole entry table, so the count fits a row number.
    const auto count = static_cast<int>(header.entryCount);
    for (int i = 0; i < count; ++i) {
        const auto entry = static_cast<uint32_t>(i);
        list.InsertRow(std::to_string(i + 1), i);
        std::string text(view.Text(entry));
        if (tableLoaded) {
            MapFileToShown(charTable, text);
        }
        list.SetCellText(text, kColumnValue, i);
        list.SetCellText(Hex(view.Entry(entry).hash), kColumnLabel, i);
    }
    list.AutoSizeColumns();
}

void Editor::OpenFile() {
    CloseFile();
    const std::string path = seams_.dialogs.ChooseOpenFile(
        seams_.mainWindow, FileFilter{"Language (*.bin)", "*.bin"}, "bin", kOpenFlags, "");
    if (path.empty()) {
        return;
    }
    documentPath = path;

    LanguageFileCheck check = LanguageFileCheck::InvalidSize;
    try {
        check = ReadDocument(path);
    } catch (const std::exception&) {
        // No room for the file: refused as a file that cannot be read.
    }
    if (check != LanguageFileCheck::Accepted) {
        std::string text = GetUiText(std::string(MessageKeyOf(check)));
        if (check == LanguageFileCheck::WrongVersion) {
            text += kWrongVersionSuffix;
        }
        seams_.status.SetText(text, 0);
        return;
    }

    header = ReadLanguageHeader(fileBytes);
    seams_.window.SetTitle(documentPath + kTitleSuffix);
    const LanguagePositions positions = PositionsOf(header);
    tablePos = positions.tablePos;
    poolPos = positions.poolPos;

    EntryList& list = seams_.list;
    list.SetRedraw(false);
    try {
        ListEntries();
    } catch (const std::exception&) {
        // No room for the rows: refused as a file that cannot be read, with nothing half-listed.
        list.SetRedraw(true);
        CloseFile();
        documentPath = path;
        seams_.status.SetText(GetUiText("Error_InvalidSize"), 0);
        return;
    }
    // The rows hold the texts now; a save takes nothing else from the pool, and the labels
    // find the room it leaves.
    try {
        DropTextPool(fileBytes);
    } catch (const std::exception&) {
        // No room for the smaller copy: the whole file serves the save as well.
    }
    LoadLabels();
    list.SetRedraw(true);

    seams_.status.SetText(GetUiText("Info_Loaded"), 0);
    seams_.status.SetText(GetUiText("Records") + ": " + std::to_string(header.entryCount), 2);
    documentOpen = true;
    seams_.window.SetDocumentMenus(true);
    seams_.window.EnableApply(true);
}

void Editor::LoadLabels() {
    if (!FileExists(FolderOf(documentPath) + kLabelsFileName)) {
        return;
    }
    try {
        // Rows whose label lies outside the file keep their hash. The names are set at once, as
        // views into the file's bytes: one by one, each would leave the row's hash behind.
        const std::vector<uint8_t> bytes = ReadLabelsFile();
        const LanguagePositions positions{tablePos, poolPos};
        std::vector<CellText> labels;
        labels.reserve(header.entryCount);
        for (uint32_t i = 0; i < header.entryCount; ++i) {
            if (const auto name = LabelNameAt(bytes, positions, i)) {
                labels.emplace_back(static_cast<int>(i), *name);
            }
        }
        seams_.list.SetCellTexts(kColumnLabel, labels);
    } catch (const std::exception&) {
        // No room for the labels: the rows not yet given theirs keep their hashes.
    }
    seams_.list.SetColumnWidth(kColumnLabel, 200);
}

std::vector<uint8_t> Editor::ReadLabelsFile() const {
    const std::string path = FolderOf(documentPath) + kLabelsFileName;
    // A Labels.bin of 2 GB or more is not read and leaves every hash in place.
    std::vector<uint8_t> bytes;
    if (ReadWholeFile(path, kMaxWholeFileSize, bytes).status == common::ReadStatus::NoMemory) {
        throw std::bad_alloc();  // no room for the labels, as for their names
    }
    return bytes;
}

bool Editor::LoadCharTable() {
    tableName = seams_.settings.ReadString("Table");
    const std::string folder = tableDirectory.empty() ? GetExeDirectory() : tableDirectory;
    const bool loaded = ReadCharTableFile(folder + tableName, charTable);
    if (loaded) {
        tableLoaded = true;
    }
    return loaded;
}

void Editor::CreateControls() {
    tableLoaded = false;
    charTable.pairCount = kMaxCharPairs;
    std::string text = "Lexinor " + GetUiText("Ready");
    if (LoadCharTable()) {
        text += ", " + GetUiText("LoadedTable") + ": " + tableName;
    }
    seams_.status.SetText(text, 0);
    seams_.window.EnableApply(false);
}

bool Editor::SaveFile() {
    try {
        return WriteDocument();
    } catch (const std::exception&) {
        // No room for the texts or the image: nothing was written.
        seams_.status.SetText(GetUiText("Error_SaveFailed"), 0);
        return false;
    }
}

bool Editor::WriteDocument() {
    EntryList& list = seams_.list;
    list.SortByColumn(kColumnId, true, true);

    // Row i holds entry i now; a missing row gives the empty text. The texts are read from the
    // list as the image is built rather than copied out all at once beside it.
    const EntryTextSource textOf = [&list](uint32_t entry, std::string& text) {
        text = list.GetCellText(kColumnValue, static_cast<int>(entry));
    };
    std::vector<uint8_t> image;
    const BuildResult built = BuildLanguageImageFrom(
        fileBytes, textOf, image, tableLoaded ? &charTable.shownToFile : nullptr);
    if (built == BuildResult::NoEntries) {
        seams_.status.SetText(GetUiText("Error_ProcFailedSize"), 0);
        return false;
    }
    if (built == BuildResult::OffsetOutside) {
        seams_.status.SetText(GetUiText("Error_ProcFailedOffset"), 0);
        return false;
    }

    // The previous file becomes the backup only once the new one is safely in its place; a
    // failed save leaves both the file and the older backup as they were.
    const ReplaceResult replaced =
        ReplaceFileContents(documentPath, image, ReplaceOptions{.keepBackup = true});
    lastSaveResult = replaced;
    if (!replaced.ok()) {
        seams_.status.SetText(GetUiText("Error_SaveFailed"), 0);
        return false;
    }
    seams_.status.SetText(GetUiText(replaced.backupMade ? "Info_SaveOK" : "Info_SaveOKNoBackup"),
                          0);
    documentChanged = false;
    return true;
}

void Editor::SelectEntry(int row) {
    selectedRow = row;
    selectedId_ = seams_.list.GetCellText(kColumnId, row);
    entrySelected_ = row >= 0 && row < seams_.list.GetRowCount();
    seams_.window.SetEditText(seams_.list.GetCellText(kColumnValue, row));
}

int Editor::RowOfSelectedEntry() const {
    if (!entrySelected_) {
        return -1;
    }
    const EntryList& list = seams_.list;
    if (selectedRow < list.GetRowCount() &&
        list.GetCellText(kColumnId, selectedRow) == selectedId_) {
        return selectedRow;
    }
    // The rows moved (a sort, an import): find the entry by its ID; when no single row
    // holds it, no row is the one the text was taken from.
    int found = -1;
    for (int r = 0; r < list.GetRowCount(); ++r) {
        if (list.GetCellText(kColumnId, r) == selectedId_) {
            if (found >= 0) {
                return -1;
            }
            found = r;
        }
    }
    return found;
}

void Editor::ApplyEdit() {
    documentChanged = true;
    const int row = RowOfSelectedEntry();
    if (row >= 0) {
        seams_.list.SetCellText(seams_.window.GetEditText(), kColumnValue, row);
    }
}

bool Editor::ConfirmDiscardChanges() {
    if (!documentChanged) {
        return true;
    }
    documentChanged = false;
    if (seams_.messages.AskYesNo(seams_.mainWindow, GetUiText("QuestionSaveChanges")) &&
        !SaveFile()) {
        // Yes means save: when it failed, keep the changes and stop the discarding action.
        documentChanged = true;
        return false;
    }
    return true;
}

}  // namespace lexinor
