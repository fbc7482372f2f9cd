#pragma once
// The List menu's Save to file and Load from file: the text exchange file of the open
// document, reported in the status bar.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "editor/editor.h"

namespace lexinor {

// List > Save to file. False when the dialog was cancelled.
[[nodiscard]] bool ExportTexts(Editor& editor);
// List > Load from file: the rows meet the entries by ID (exchange/text_import.h). False when
// the dialog was cancelled or the file cannot be read or is refused; the list, the document
// and its changed flag are then as they were. An import that changes a text marks the
// document changed, so that its texts are not dropped unasked.
[[nodiscard]] bool ImportTexts(Editor& editor);

// The two commands after their dialog, for callers that already have the path; both report
// in the status bar as the commands do. The export gives WriteListAsText's result.
[[nodiscard]] int ExportTextsTo(Editor& editor, const std::string& path);
[[nodiscard]] bool ImportTextsFrom(Editor& editor, const std::string& path);
// The import of bytes read elsewhere; false when they are refused.
[[nodiscard]] bool ImportTextsFromBytes(Editor& editor, std::span<const uint8_t> bytes);
// The status text after an import: how many entries got a new text and, when there were
// any, how many rows were not used.
[[nodiscard]] std::string ImportSummary(const Editor& editor, std::size_t changed,
                                        std::size_t rowsNotUsed);

}  // namespace lexinor
