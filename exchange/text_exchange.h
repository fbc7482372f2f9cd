#pragma once
// Moving all texts of the entry list to and from a TAB-separated text file: one line per row,
// ID TAB Label TAB Value CR LF, no quoting or escaping.

#include <string>

#include "editor/editor.h"
#include "editor/entry_list.h"

namespace lexinor {

// List > Save to file. False when the dialog was cancelled.
[[nodiscard]] bool ExportTexts(Editor& editor);
// List > Load from file. False when the dialog was cancelled or the file cannot be read.
[[nodiscard]] bool ImportTexts(Editor& editor);

// 0 written, -1 the list has no rows (nothing written), -2 the file cannot be written.
[[nodiscard]] int WriteListAsText(const EntryList& list, const std::string& path);
// False when the file cannot be read (the list is then untouched).
[[nodiscard]] bool ReadListFromText(EntryList& list, const std::string& path);

}  // namespace lexinor
