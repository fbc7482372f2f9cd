/*
 * Opens a language file within fixed memory bounds, shows its entries as rows and writes it back
 * through a replacement that keeps the old file as backup. Read must accept a file before rows are
 * built on it or Save is called. Read measures each text once, and DocumentRows uses those lengths
 * to hand out views into the document's bytes instead of copies. Values set on the rows lie over
 * the document and never change its bytes. Save does not look at the rows: it asks its caller for
 * each text, so the caller connects the two.
 */
#include "core/document.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <new>

#include "core/labels.h"
#include "platform/large_buffer.h"
#include "platform/path.h"

using common::FileExists;
using common::FileHead;
using common::FolderOf;
using common::kMaxWholeFileSize;
using common::ReadWholeFile;
using common::ReplaceFileContents;
using common::ReplaceOptions;

namespace lexinor {
// The switch has no default, so a kind without a case of its own ends at the general failure key
// below it.
std::string_view MessageKeyOf(SaveKind kind) {
    switch (kind) {
        case SaveKind::Saved:
            return "Info_SaveOK";
        case SaveKind::SavedWithoutBackup:
            return "Info_SaveOKNoBackup";
        case SaveKind::NoEntries:
            return "Error_ProcFailedSize";
        case SaveKind::OffsetOutside:
            return "Error_ProcFailedOffset";
        case SaveKind::WriteFailed:
        case SaveKind::NoRoom:
        case SaveKind::TooLarge:
            break;
    }
    return "Error_SaveFailed";
}

// Lowercase hexadecimal without leading zeros: 0x0000AB12 gives "ab12" and 0 gives "0". A 32-bit
// value has at most eight such digits, so the buffer always suffices and the result's error code
// needs no test. Nothing is zero-terminated; the string is built from the two pointers.
std::string HashText(uint32_t hash) {
    char buffer[8];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, hash, 16);
    return {buffer, result.ptr};
}

// The map replaces one byte by one byte, so the shown text is as long as the file's.
void ShownTextOf(std::string_view fileText, const CharTable* table, std::string& shown) {
    shown.assign(fileText);
    if (table != nullptr) {
        MapFileToShown(*table, shown);
    }
}

// A 10 MiB file may list 256 MiB, a 100 MiB file 400 MiB. The outer minimum keeps the bound from
// passing what a whole file may hold.
uint64_t ListedTextBound(uint64_t fileSize) {
    return std::min<uint64_t>(std::max(4 * fileSize, kMinListedTextBound), kMaxWholeFileSize);
}

// On false, lengths holds only the entries counted before the bound was passed, so a caller must
// not use it then.
bool ListedTextsWithin(std::span<const uint8_t> fileBytes, uint64_t bound,
                       std::vector<uint32_t>* lengths) {
    const LanguageFileView view(fileBytes);
    if (lengths != nullptr) {
        lengths->clear();
    }
    // At the top of each round total is at most bound, so the subtraction below cannot wrap. With
    // bound 10 and total 7, room is 4: a text of four or more bytes counts as 4, makes the total
    // 11 and ends the count without looking for its real end.
    uint64_t total = 0;
    for (uint32_t i = 0; i < view.EntryCount(); ++i) {
        // Each text ends at the next zero byte: one byte past the bound is enough to know.
        const std::size_t room = static_cast<std::size_t>(std::min<uint64_t>(bound - total + 1, SIZE_MAX));
        const auto entry = view.Entry(i);
        const std::size_t length =
            TextAt(fileBytes, static_cast<uint32_t>(view.PoolPos() + entry.textOffset), room).size();
        total += length;
        if (total > bound) {
            return false;
        }
        if (lengths != nullptr) {
            // Within the bound, so below 2 GB.
            lengths->push_back(static_cast<uint32_t>(length));
        }
    }
    return true;
}

// Works in local variables until every test has passed, so a refused file leaves the document that
// was open as it was.
LanguageFileCheck LanguageDocument::Read(const std::string& filePath) {
    try {
        std::array<uint8_t, kLanguageHeaderSize> head{};
        const std::optional<FileHead> file = common::ReadFileHead(filePath, head);
        if (!file) {
            return LanguageFileCheck::InvalidSize;
        }
        // A file shorter than the header gives a shorter span, so the check sees only bytes that
        // were read and not the zeros the array started with.
        const LanguageFileCheck headCheck =
            CheckLanguageHeader(std::span(head).first(file->headSize));
        if (headCheck != LanguageFileCheck::Accepted) {
            return headCheck;
        }
        if (file->fileSize > kMaxWholeFileSize) {
            return LanguageFileCheck::InvalidSize;
        }
        // Converted only after the size test above, which keeps the value in the signed range.
        const auto size = static_cast<int32_t>(file->fileSize);
        // Filled at once: huge pages spare most of the page faults of touching it.
        std::vector<uint8_t> bytes;
        common::ResizeLarge(bytes, static_cast<std::size_t>(size));
        if (common::ReadFileBytes(filePath, bytes.data(), size, 0) != 0) {
            return LanguageFileCheck::InvalidSize;
        }
        // Tested whole again: the file may have changed since its header was read.
        const LanguageFileCheck check = CheckLanguageFile(bytes);
        if (check != LanguageFileCheck::Accepted) {
            return check;
        }
        // Nor may a save of these texts pass the bound of a whole file.
        const LanguageFileHeader read = ReadLanguageHeader(bytes);
        // Bytes after the chunk count as part of the file: 1000 bytes with a chunkSize of 900
        // leave 100 trailing. A chunkSize at or past the end gives 0 instead of a wrapped
        // difference.
        const uint64_t trailing =
            read.chunkSize < bytes.size() ? bytes.size() - read.chunkSize : 0;
        // What a saved file needs besides the text characters: everything before the pool, one
        // ending zero byte per entry, and the trailing bytes. If that alone reaches the limit, the
        // bound becomes 0 and only a file whose texts are all empty passes.
        const uint64_t fixed = PositionsOf(read).poolPos + read.entryCount + trailing;
        const uint64_t bound =
            fixed >= kMaxWholeFileSize
                ? 0
                : std::min(ListedTextBound(bytes.size()), kMaxWholeFileSize - fixed);
        std::vector<uint32_t> lengths;
        lengths.reserve(read.entryCount);  // the table lies in the file, so this is bounded
        if (!ListedTextsWithin(bytes, bound, &lengths)) {
            return LanguageFileCheck::InvalidSize;
        }
        // The copy of the path can run out of memory, so it comes before the moves; if it throws,
        // no member has changed.
        path = filePath;
        fileBytes = std::move(bytes);
        textLengths = std::move(lengths);
        fileSize = static_cast<uint32_t>(fileBytes.size());
        header = ReadLanguageHeader(fileBytes);
        const LanguagePositions positions = PositionsOf(header);
        tablePos = positions.tablePos;
        poolPos = positions.poolPos;
        return LanguageFileCheck::Accepted;
    } catch (const std::exception&) {
        // No room for the file: refused as a file that cannot be read.
        return LanguageFileCheck::InvalidSize;
    }
}

// clear alone would keep the capacity, so the shrink request follows it to give back the file's
// memory.
void LanguageDocument::Clear() {
    path.clear();
    fileBytes.clear();
    fileBytes.shrink_to_fit();
    textLengths = {};
    fileSize = 0;
}

void LanguageDocument::DropTextPool() {
    textLengths = {};
    lexinor::DropTextPool(fileBytes);
}

// The two parts are joined with nothing between them, so the folder text has to bring its own
// separator.
std::string LanguageDocument::LabelsPath() const { return FolderOf(path) + kLabelsFileName; }

bool LanguageDocument::HasLabels() const { return FileExists(LabelsPath()); }

std::vector<uint8_t> LanguageDocument::ReadLabels() const {
    // A Labels.bin of 2 GB or more is not read and leaves every hash in place.
    std::vector<uint8_t> bytes;
    if (ReadWholeFile(LabelsPath(), kMaxWholeFileSize, bytes).status ==
        common::ReadStatus::NoMemory) {
        throw std::bad_alloc();  // no room for the labels, as for their names
    }
    return bytes;
}

// Adapts a source that fills a string to one that returns a view. The view points into the scratch
// string, so it holds only until that string is next changed. The reference to textOf is enough
// because the other Save finishes before this one returns.
SaveOutcome LanguageDocument::Save(const EntryTextSource& textOf, const CharTable* table) {
    return Save(EntryTextView([&textOf](uint32_t i, std::string& scratch) {
                    textOf(i, scratch);
                    return std::string_view(scratch);
                }),
                table);
}

SaveOutcome LanguageDocument::Save(EntryTextView textOf, const CharTable* table) {
    SaveOutcome outcome;
    try {
        LanguageImageWriter writer;
        // Prepare asks for the texts a first time to learn the sizes, and Write asks again for the
        // bytes. The source must give the same text both times, or the positions would not fit
        // what is written.
        const BuildResult built = writer.Prepare(fileBytes, std::move(textOf));
        if (built == BuildResult::NoEntries) {
            outcome.kind = SaveKind::NoEntries;
            return outcome;
        }
        if (built == BuildResult::OffsetOutside) {
            outcome.kind = SaveKind::OffsetOutside;
            return outcome;
        }
        // Tested before anything is written. The second test compares the texts alone with the
        // bound and uses fileSize, the length as read, because fileBytes may have been cut down by
        // DropTextPool.
        if (writer.Size() > kMaxWholeFileSize ||
            writer.Size() - writer.FixedSize() > ListedTextBound(fileSize)) {
            outcome.kind = SaveKind::TooLarge;
            return outcome;
        }
        // Written as it is made, never held whole. The previous file becomes the backup only
        // once the new one is safely in its place; a failed save leaves both the file and the
        // older backup as they were.
        const std::array<uint8_t, 256>* poolMap = table != nullptr ? &table->shownToFile : nullptr;
        // The table is applied while writing. It maps each byte to one byte, so sizes worked out
        // from the shown texts still hold for the translated ones.
        outcome.replace = ReplaceFileContents(
            path,
            [&writer, poolMap](common::ContentSink& sink) {
                writer.Write([&sink](std::span<const uint8_t> piece) { sink.Append(piece); },
                             poolMap);
                return true;
            },
            ReplaceOptions{.keepBackup = true});
        // The texts now sit where the new table says, as the next save expects them.
        writer.KeepTextOffsets(fileBytes);
        textLengths = {};
    } catch (const std::exception&) {
        // A standard exception thrown by the caller's text source ends here too, not only a failed
        // allocation.
        outcome.kind = SaveKind::NoRoom;
        return outcome;
    }
    // The backup counts only once the replacement itself has succeeded, so ok() is asked first.
    outcome.kind = !outcome.replace.ok()      ? SaveKind::WriteFailed
                   : outcome.replace.backupMade ? SaveKind::Saved
                                                : SaveKind::SavedWithoutBackup;
    return outcome;
}

// The row count is taken once and the view refers to the document's present bytes. Rows must
// therefore be built anew after another Read or a Clear.
DocumentRows::DocumentRows(const LanguageDocument& document, const CharTable* table,
                           std::span<const uint8_t> labels)
    : document_(document),
      view_(document.fileBytes),
      table_(table),
      labels_(labels),
      rowCount_(static_cast<int>(document.header.entryCount)) {}

// The one-cell span lives only for this call, which is enough because SetCellTexts copies the
// text.
void DocumentRows::SetCellText(const std::string& text, int column, int row) {
    const CellText cell(row, text);
    SetCellTexts(column, std::span(&cell, 1));
}

// Copies each text to the end of setTexts_ and records where it lies. Columns other than Value and
// rows out of range are ignored.
void DocumentRows::SetCellTexts(int column, std::span<const CellText> cells) {
    if (column != kColumnValue) {
        return;
    }
    for (const CellText& cell : cells) {
        if (!HasRow(cell.row)) {
            continue;
        }
        // changeOf_ and keptByRow_ describe kept_, so both are reset before the kept texts are
        // copied. kept_ is already empty when the inner call runs, so it goes one level deep, and
        // the new text, added afterwards, wins over a kept one for the same row.
        if (!kept_.empty()) {
            // Texts set one by one after kept ones: the kept ones are copied first.
            std::vector<CellText> kept;
            kept.swap(kept_);
            keptByRow_ = false;
            changeOf_.clear();
            SetCellTexts(kColumnValue, kept);
        }
        const auto entry = static_cast<uint32_t>(cell.row);
        const std::string_view text = cell.Text();
        // The offset is the buffer's size before the append: with "abc" stored, setting "de" on
        // entry 5 records entry 5, length 2, offset 3. Offsets stay right when the string grows
        // and moves, as pointers would not. A replaced text stays in the buffer, only no longer
        // found.
        changed_.push_back({entry, static_cast<uint32_t>(text.size()), setTexts_.size()});
        setTexts_.append(text);
        if (!changeOf_.empty()) {
            changeOf_[entry] = static_cast<uint32_t>(changed_.size());
        } else if (changed_.size() > kFewChanges) {
            // Past a few, an index per entry rather than a look through them all at every read.
            changeOf_.assign(static_cast<std::size_t>(rowCount_), 0);
            // Runs from oldest to newest, so the latest text set on an entry is the one its index
            // names.
            for (std::size_t k = 0; k < changed_.size(); ++k) {
                changeOf_[changed_[k].entry] = static_cast<uint32_t>(k + 1);
            }
        }
    }
}

// Takes the cells over and chooses between two ways to find them: directly by row when they cover
// every row exactly once, else through changeOf_.
void DocumentRows::KeepTexts(std::vector<CellText> cells) {
    changed_.clear();
    setTexts_.clear();
    kept_ = std::move(cells);
    // A text for every row, each row once (an import of every text): held in row order, so
    // that no index per entry is needed beside them.
    keptByRow_ = kept_.size() == static_cast<std::size_t>(rowCount_) && [this] {
        // Equal counts with no row repeated or out of range mean that each row occurs once, so
        // after sorting kept_[entry] is that entry's text. The lambda runs only when the counts
        // match.
        std::vector<bool> seen(kept_.size());
        for (const CellText& cell : kept_) {
            if (!HasRow(cell.row) || seen[static_cast<std::size_t>(cell.row)]) {
                return false;
            }
            seen[static_cast<std::size_t>(cell.row)] = true;
        }
        return true;
    }();
    if (keptByRow_) {
        const auto byRow = [](const CellText& a, const CellText& b) { return a.row < b.row; };
        if (!std::is_sorted(kept_.begin(), kept_.end(), byRow)) {
            std::sort(kept_.begin(), kept_.end(), byRow);
        }
        changeOf_ = {};
        return;
    }
    // With three rows and cells for rows 2 and 0, in that order, changeOf_ becomes 2, 0, 1: row 1
    // has none. A later cell for the same row replaces the earlier one, and cells out of range are
    // never indexed.
    changeOf_.assign(static_cast<std::size_t>(rowCount_), 0);
    for (std::size_t k = 0; k < kept_.size(); ++k) {
        if (HasRow(kept_[k].row)) {
            changeOf_[static_cast<std::size_t>(kept_[k].row)] = static_cast<uint32_t>(k + 1);
        }
    }
}

void DocumentRows::ValueOf(uint32_t entry, std::string& text) const {
    const std::string_view view = ValueView(entry, text);
    // Equal pointers mean the text was already built in place. Otherwise it is copied, and an
    // empty view clears whatever the string held before.
    if (view.data() != text.data()) {
        text.assign(view);
    }
}

// Looks for a set text first and returns it untranslated, since set texts are already in shown
// codes; only the document's own text goes through the table. A view of a copied text holds until
// the next text is set, one into scratch until scratch changes.
std::string_view DocumentRows::ValueView(uint32_t entry, std::string& scratch) const {
    if (keptByRow_ && entry < kept_.size()) {
        return kept_[entry].Text();
    }
    if (!changeOf_.empty()) {
        if (entry < changeOf_.size() && changeOf_[entry] != 0) {
            // The same index numbers serve both vectors; a filled kept_ tells that they refer to
            // it and not to changed_.
            if (!kept_.empty()) {
                return kept_[changeOf_[entry] - 1].Text();
            }
            const SetText& set = changed_[changeOf_[entry] - 1];
            return std::string_view(setTexts_).substr(set.offset, set.length);
        }
    } else {
        // A few texts set: the latest for the entry counts.
        for (std::size_t k = changed_.size(); k-- > 0;) {
            if (changed_[k].entry == entry) {
                return std::string_view(setTexts_).substr(changed_[k].offset, changed_[k].length);
            }
        }
    }
    if (table_ == nullptr) {
        return DocumentText(entry);
    }
    ShownTextOf(DocumentText(entry), table_, scratch);
    return scratch;
}

// Without a stored length, the view looks for the text's end itself.
std::string_view DocumentRows::DocumentText(uint32_t entry) const {
    const std::vector<uint32_t>& lengths = document_.textLengths;
    if (entry >= lengths.size()) {
        return view_.Text(entry);
    }
    // An empty text needs no pointer, so its offset is not used.
    if (lengths[entry] == 0) {
        return {};
    }
    // As LanguageFileView::Text reads it, without looking for its end again.
    const auto start = static_cast<uint32_t>(view_.PoolPos() + view_.Entry(entry).textOffset);
    return {reinterpret_cast<const char*>(document_.fileBytes.data()) + start, lengths[entry]};
}

// The stored starts are offsets into labels_. By hash, an entry past the list or marked kNoLabel
// has no name; by position, the name is looked up at each call.
std::optional<std::string_view> DocumentRows::LabelOf(uint32_t entry) const {
    if (labelsByHash_) {
        if (entry >= labelStarts_.size() || labelStarts_[entry] == kNoLabel) {
            return std::nullopt;
        }
        return std::string_view(reinterpret_cast<const char*>(labels_.data()) + labelStarts_[entry],
                                labelLengths_[entry]);
    }
    return LabelNameAt(labels_, document_.Positions(), entry);
}

// The switch to hash naming is made last, so if building the lists throws, LabelOf goes on naming
// by position.
uint32_t DocumentRows::NameLabelsByHash() {
    labelStarts_ = LabelStartsByHash(labels_, view_);
    // Each label's end found once, not at every read of its cell.
    labelLengths_.assign(labelStarts_.size(), 0);
    for (std::size_t j = 0; j < labelStarts_.size(); ++j) {
        if (labelStarts_[j] != kNoLabel) {
            static_assert(kMaxLabelLength <= UINT8_MAX);
            labelLengths_[j] =
                static_cast<uint8_t>(TextAt(labels_, labelStarts_[j], kMaxLabelLength).size());
        }
    }
    labelsByHash_ = true;
    return LabelsNamed(labelStarts_);
}

std::string DocumentRows::GetCellText(int column, int row) const {
    std::string text;
    const std::string_view view = CellView(column, row, text);
    if (view.data() != text.data()) {
        text.assign(view);
    }
    return text;
}

// The result may point into scratch, the labels, the document or a set text, so a caller must use
// it before any of these changes. Rows out of range and unknown columns give an empty view.
std::string_view DocumentRows::CellView(int column, int row, std::string& scratch) const {
    if (!HasRow(row)) {
        return {};
    }
    const auto entry = static_cast<uint32_t>(row);
    switch (column) {
        case kColumnId: {
            char buffer[16];
            // IDs start at 1, so row 0 shows "1". Adding 1 cannot overflow, as row is below
            // rowCount_, and 16 characters hold any int.
            const auto result = std::to_chars(buffer, buffer + sizeof buffer, row + 1);
            scratch.assign(buffer, result.ptr);
            return scratch;
        }
        case kColumnLabel:
            if (const auto name = LabelOf(entry)) {
                return *name;
            }
            scratch = HashText(view_.Entry(entry).hash);
            return scratch;
        case kColumnValue:
            return ValueView(entry, scratch);
        default:
            return {};
    }
}

}  // namespace lexinor
