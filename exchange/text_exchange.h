#pragma once
// Moving all texts of the rows to and from a TAB-separated text file: one line per row,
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
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/text_rows.h"
#include "platform/file_functions.h"

namespace lexinor {

// 0 written, -1 the list has no rows (nothing written), -2 the file cannot be written.
[[nodiscard]] int WriteListAsText(const TextRows& list, const std::string& path);
// The whole file; false when it cannot be read.
[[nodiscard]] bool ReadTextFile(const std::string& path, std::vector<uint8_t>& bytes);

// One row as the reader gives it, the view into the bytes it was read from.
struct TextRowView {
    std::size_t line = 0;  // 1-based: the row's position in the file
    std::array<std::string_view, kColumnCount> cells;
    std::size_t fields = 0;     // fields of the line that were stored (at most three)
    bool endsInLoneCr = false;  // its line ended in a CR without LF
    bool afterLoneCr = false;   // it began after such a CR, whose next byte was passed over
};
// Hands every row a file of these bytes gives to visit, in order; never fewer than one.
void ForEachTextRow(std::span<const uint8_t> bytes,
                    const std::function<void(const TextRowView&)>& visit);

// The bytes the export writes for the list, handed to sink in pieces of whole lines; nothing
// when it has no rows.
void WriteListText(const TextRows& list, common::ContentSink& sink);
// The same bytes whole.
[[nodiscard]] std::vector<uint8_t> BuildListText(const TextRows& list);

}  // namespace lexinor
