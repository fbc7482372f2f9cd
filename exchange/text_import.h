#pragma once
// How the rows of a text exchange file meet the open document's entries: by the ID cell, never
// by position. A row whose ID cell is an entry's number (as the ID column shows it: 1-based
// decimal) sets that entry's text; an entry without a row keeps its text; a row with another
// ID, a second row for the same ID, a row without a text field, and the rows a CR without LF
// cuts apart change nothing. The list keeps one row per entry with its own ID and Label
// cells, so the save works as before.
//
// A file is refused whole, before anything changes, when it starts with a UTF-8 byte-order
// mark (its texts are not in the code page) or when its lines end in LF alone (it then reads
// as one row whose text swallows the other lines).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/text_rows.h"

namespace lexinor {

enum class ImportProblem {
    None,
    ByteOrderMark,  // refuses the file: it starts with EF BB BF
    LfLineEnds,     // refuses the file: LF line ends and not one CR LF
    NoText,         // a row without a third field (a blank line, a cut line)
    LoneCr,         // a row cut apart by a CR without LF
    UnknownId,      // a row whose ID cell is no entry's number
    DuplicateId,    // a second row for an ID
    MissingEntry,   // an entry that no row gives
};

struct ImportFinding {
    ImportProblem problem = ImportProblem::None;
    std::size_t line = 0;       // 1-based line of the row; 0 for the file and MissingEntry
    std::string id;             // the row's ID cell, or the ID of the missing entry
    std::size_t firstLine = 0;  // DuplicateId: the line that gave the ID first
};

// The entry's row in the list and its new text, a view into the bytes the plan was made from.
using TextChange = CellText;

struct ImportPlan {
    // ByteOrderMark or LfLineEnds when the file is refused whole, else None.
    ImportProblem refused = ImportProblem::None;
    // The entries whose text the file changes, in the order of their rows in the file.
    std::vector<TextChange> changes;
    std::size_t rowsUsed = 0;     // rows that met an entry, changed or not
    std::size_t rowsNotUsed = 0;  // rows that change nothing for one of the reasons above
    std::size_t entriesWithoutRow = 0;
    // The first row that was not used and the first entry without a row, for strict callers.
    ImportFinding firstUnusedRow;
    ImportFinding firstMissingEntry;
    [[nodiscard]] bool Refused() const { return refused != ImportProblem::None; }
};

// Matches the rows of a file of these bytes to the list's entries; changes nothing. The plan's
// texts are views into the bytes: keep them until the plan is applied.
[[nodiscard]] ImportPlan PlanTextImport(const TextRows& list, std::span<const uint8_t> bytes);

// Whether the rows' export reads back as the rows are, as an import of it would read it.
enum class ReadBack {
    Unchanged,
    TextSeparator,   // a text holds a TAB or CR (the first row with either comes first)
    LabelSeparator,  // a label holds one, which shifts the text on its line
    TextChanged,     // a text reads back other than it is
    LineNotRead,     // a row's line is not read back, or reads back as another's
};
struct ReadBackCheck {
    ReadBack result = ReadBack::Unchanged;
    int row = -1;    // the row, where the result names one
    std::string id;  // the row's ID cell; for LineNotRead the ID the import would name
};
// One pass over the rows, without the export text; the same answer as planning an import of
// the whole export (the first change, else the first entry without a line, else the first
// line not used), after the separators of every row.
[[nodiscard]] ReadBackCheck CheckReadBack(const TextRows& list);

// Sets the planned texts in the list, with its redrawing off meanwhile.
void ApplyTextImport(TextRows& list, const ImportPlan& plan);

// The entry number an ID cell names (1-based), or 0 when it is not plain decimal without
// leading zeros.
[[nodiscard]] uint32_t ParseEntryId(std::string_view cell);

}  // namespace lexinor
