#pragma once
// An open language file: its bytes as read, its header and positions, its labels, its texts
// through the character table, and its save with the backup. The window and the command line
// both open and save through it; each outcome is a value, and the caller words it.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/char_table.h"
#include "core/language_file.h"
#include "core/text_rows.h"
#include "platform/file_functions.h"

namespace lexinor {

inline constexpr const char* kLabelsFileName = "Labels.bin";

enum class SaveKind {
    Saved,
    SavedWithoutBackup,  // the file is saved; the old one could not be kept as the backup
    NoEntries,           // Error_ProcFailedSize: the pool would be empty
    OffsetOutside,       // Error_ProcFailedOffset: an entry's textOffset lies outside the file
    WriteFailed,         // Error_SaveFailed: the file is as it was; replace says why
    NoRoom,              // Error_SaveFailed: no room for the image; nothing was written
    TooLarge,            // Error_SaveFailed: the texts pass ListedTextBound or the file 2 GB
};

struct SaveOutcome {
    SaveKind kind = SaveKind::Saved;
    common::ReplaceResult replace;
    [[nodiscard]] bool Saved() const {
        return kind == SaveKind::Saved || kind == SaveKind::SavedWithoutBackup;
    }
};

// The UI text key of a save's outcome.
[[nodiscard]] std::string_view MessageKeyOf(SaveKind kind);

// The most text an open lists: the larger of four times the file and 256 MiB, so that entries
// sharing one text cannot make a small file list gigabytes; a saved file stays below 2 GB in
// any case.
inline constexpr uint64_t kMinListedTextBound = uint64_t{256} << 20;
[[nodiscard]] uint64_t ListedTextBound(uint64_t fileSize);

// Whether the texts the entries list, each listed copy counted, stay within bound: the sum
// is given up as soon as it passes the bound, so a hostile file costs at most that much.
// With lengths given, it holds each entry's text length once the texts are within.
[[nodiscard]] bool ListedTextsWithin(std::span<const uint8_t> fileBytes, uint64_t bound,
                                     std::vector<uint32_t>* lengths = nullptr);

struct LanguageDocument {
    std::string path;
    // The file as read; a caller that has taken the texts out may cut it down to what a save
    // takes from it (DropTextPool).
    std::vector<uint8_t> fileBytes;
    uint32_t fileSize = 0;  // the length of the file as read
    LanguageFileHeader header;
    uint64_t tablePos = 0;
    uint64_t poolPos = 0;
    // Each entry's text length, found once by the open so that no later read of a text looks
    // for its end again; empty once the pool or the offsets are no longer the ones read.
    std::vector<uint32_t> textLengths;

    // Tests the header before reading the file whole, then the whole file and the texts it
    // would list (ListedTextBound); on Accepted the bytes, header and positions are the
    // file's. Runs out of room as InvalidSize.
    [[nodiscard]] LanguageFileCheck Read(const std::string& filePath);
    void Clear();
    // Cuts the bytes down to what a save takes from them (the free DropTextPool).
    void DropTextPool();

    [[nodiscard]] LanguagePositions Positions() const { return {tablePos, poolPos}; }
    [[nodiscard]] uint32_t EntryCount() const { return header.entryCount; }

    // Labels.bin beside the document.
    [[nodiscard]] std::string LabelsPath() const;
    [[nodiscard]] bool HasLabels() const;
    // Labels.bin whole; empty when it cannot be read. Throws std::bad_alloc without room.
    [[nodiscard]] std::vector<uint8_t> ReadLabels() const;

    // Writes the file a save makes in the document's place, entry i's shown text given by
    // textOf (asked twice for each entry) and translated back through the table when one is
    // given; the old file is kept as the backup only once the new one is safely there. The
    // document's bytes then take the new text positions.
    [[nodiscard]] SaveOutcome Save(const EntryTextSource& textOf, const CharTable* table);
    // The same with each text given as a view, so that unchanged texts are not copied.
    [[nodiscard]] SaveOutcome Save(EntryTextView textOf, const CharTable* table);
};

// Entry i's text as the list shows it: through the table's file-to-shown map when one is given.
void ShownTextOf(std::string_view fileText, const CharTable* table, std::string& shown);

// An entry's hash as the Label column shows it while no label names it.
[[nodiscard]] std::string HashText(uint32_t hash);

// The open document as rows, one per entry in entry order, without building them: the ID is
// the entry's number, the Label its label name or hash, the Value its text through the table.
// Values set on the rows replace the entry's text; nothing else of them changes.
class DocumentRows final : public TextRows {
public:
    // The document, the table and the labels' bytes must outlive the rows; the document's
    // bytes must hold the pool (not cut down).
    DocumentRows(const LanguageDocument& document, const CharTable* table,
                 std::span<const uint8_t> labels);

    void InsertRow(const std::string&, int) override {}
    void SetCellText(const std::string& text, int column, int row) override;
    void SetCellTexts(int column, std::span<const CellText> cells) override;
    [[nodiscard]] std::string GetCellText(int column, int row) const override;
    [[nodiscard]] std::string_view CellView(int column, int row,
                                            std::string& scratch) const override;
    [[nodiscard]] int GetRowCount() const override { return rowCount_; }
    void SetRedraw(bool) override {}
    void AutoSizeColumns() override {}

    // Sets the Value cells as SetCellTexts does but keeps the texts where they are: what they
    // point into must outlive the rows. Replaces any texts set before.
    void KeepTexts(std::vector<CellText> cells);

    // Entry i's text into text: the one set on its row, else the document's through the table.
    void ValueOf(uint32_t entry, std::string& text) const;
    // The same as a view: into the set text or the document's bytes, or through the table into
    // scratch.
    [[nodiscard]] std::string_view ValueView(uint32_t entry, std::string& scratch) const;
    // The entry's label name, or nullopt where it shows its hash.
    [[nodiscard]] std::optional<std::string_view> LabelOf(uint32_t entry) const;
    // From now on the labels name entries by hash, not by position (LabelStartsByHash); how
    // many entries a label names.
    uint32_t NameLabelsByHash();

private:
    [[nodiscard]] bool HasRow(int row) const { return row >= 0 && row < rowCount_; }
    // Entry i's text in the document's bytes, as read.
    [[nodiscard]] std::string_view DocumentText(uint32_t entry) const;

    const LanguageDocument& document_;
    LanguageFileView view_;
    const CharTable* table_;
    std::span<const uint8_t> labels_;
    std::vector<uint32_t> labelStarts_;  // by hash; empty while by position
    std::vector<uint8_t> labelLengths_;  // by hash: each label's length (at most 255)
    bool labelsByHash_ = false;
    int rowCount_ = 0;
    // Texts set on rows: (entry, offset into setTexts_, length), later ones over earlier ones.
    struct SetText {
        uint32_t entry;
        uint32_t length;
        std::size_t offset;
    };
    std::vector<SetText> changed_;
    // Per entry: 1 + index into changed_, 0 for none; empty while no more than kFewChanges
    // texts are set, which a set of one text then finds without an index of every entry.
    static constexpr std::size_t kFewChanges = 16;
    std::vector<uint32_t> changeOf_;
    std::string setTexts_;
    // Texts kept where they are: changeOf_ then holds 1 + index into kept_, or, when there is
    // one for every row, kept_ is in row order and needs no index (keptByRow_).
    std::vector<CellText> kept_;
    bool keptByRow_ = false;
};

}  // namespace lexinor
