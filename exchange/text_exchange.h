#pragma once
// Moving all texts of the entry list to and from a TAB-separated text file: one line per row,
// ID TAB Label TAB Value CR LF, no quoting or escaping.
//
// How a file reads is part of the format, odd corners included; files kept by translators
// depend on it:
//   - the text ends at its first zero byte;
//   - a field ends at the first TAB or CR after it, whichever comes first; a CR ends the line
//     and the byte after it (normally LF) is passed over unseen;
//   - fields beyond the third of a line are dropped;
//   - a new row starts after a CR only while a TAB follows somewhere and at least two bytes
//     remain, and reading stops after the field that follows the last TAB;
//   - an empty or one-byte file gives one row of empty cells.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "editor/entry_list.h"

namespace lexinor {

// List > Save to file. False when the dialog was cancelled.
[[nodiscard]] bool ExportTexts(Editor& editor);
// List > Load from file. False when the dialog was cancelled or the file cannot be read.
// A successful import marks the document changed, so that its texts are not dropped unasked.
[[nodiscard]] bool ImportTexts(Editor& editor);

// The two commands after their dialog, for callers that already have the path; both report
// in the status bar as the commands do. The export gives WriteListAsText's result.
[[nodiscard]] int ExportTextsTo(Editor& editor, const std::string& path);
[[nodiscard]] bool ImportTextsFrom(Editor& editor, const std::string& path);
// The import of bytes read elsewhere (standard input); it cannot fail.
void ImportTextsFromBytes(Editor& editor, std::span<const uint8_t> bytes);

// 0 written, -1 the list has no rows (nothing written), -2 the file cannot be written.
[[nodiscard]] int WriteListAsText(const EntryList& list, const std::string& path);
// False when the file cannot be read (the list is then untouched). Appends the file's rows;
// the import empties the list first.
[[nodiscard]] bool ReadListFromText(EntryList& list, const std::string& path);

// The cells of one imported row: ID, Label, Value.
using TextRow = std::array<std::string, kColumnCount>;

// The bytes the export writes for the list; empty when it has no rows.
[[nodiscard]] std::vector<uint8_t> BuildListText(const EntryList& list);
// The rows a file of these bytes gives; never fewer than one.
[[nodiscard]] std::vector<TextRow> ParseTextRows(std::span<const uint8_t> bytes);
// The import of a file of these bytes: appends its rows with the list's redrawing off, then
// fits the columns.
void ReadListFromBytes(EntryList& list, std::span<const uint8_t> bytes);

}  // namespace lexinor
