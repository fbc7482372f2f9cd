#include "exchange/text_import.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "exchange/text_exchange.h"

namespace lexinor {
namespace {

// The bytes the reader parses: up to the first zero byte.
std::string_view TextOf(std::span<const uint8_t> bytes) {
    const std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return all.substr(0, all.find('\0'));
}

ImportProblem FileProblem(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) {
        return ImportProblem::ByteOrderMark;
    }
    if (text.find('\n') != std::string_view::npos && text.find("\r\n") == std::string_view::npos) {
        return ImportProblem::LfLineEnds;
    }
    return ImportProblem::None;
}

}  // namespace

uint32_t ParseEntryId(std::string_view cell) {
    if (cell.empty() || cell.size() > 10 || cell[0] == '0') {
        return 0;
    }
    uint64_t value = 0;
    for (const char c : cell) {
        if (c < '0' || c > '9') {
            return 0;
        }
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return value > UINT32_MAX ? 0 : static_cast<uint32_t>(value);
}

namespace {

// Whether a row gives an entry its text, once its ID is known to have a row.
bool Usable(const TextRowView& row) {
    return !row.endsInLoneCr && !row.afterLoneCr &&
           row.fields >= static_cast<std::size_t>(kColumnCount);
}

// The line of the first row that gave entry id its text.
std::size_t FirstLineOf(std::span<const uint8_t> bytes, uint32_t id) {
    std::size_t first = 0;
    ForEachTextRow(bytes, [&](const TextRowView& row) {
        if (first == 0 && Usable(row) && ParseEntryId(row.cells[kColumnId]) == id) {
            first = row.line;
        }
    });
    return first;
}

// Where the reader stops: after the line end that follows the file's last TAB (in a file
// without TABs, after its first line end; a file of one byte it does not read at all).
std::size_t EndOfRead(std::string_view text) {
    if (text.size() <= 1) {
        return 0;
    }
    const std::size_t lastTab = text.rfind('\t');
    const std::size_t cr = text.find('\r', lastTab == std::string_view::npos ? 0 : lastTab + 1);
    // As the reader does, the byte after the CR goes with it.
    return cr == std::string_view::npos ? text.size() : std::min(cr + 2, text.size());
}

// The lines after the reader's end, which hold no TAB: each that holds anything is a row
// without a text field, as the same line anywhere before would be.
void CountUnreadLines(std::string_view text, ImportPlan& plan) {
    std::size_t at = EndOfRead(text);
    // Usually nothing or blank lines follow; only then are the lines before counted.
    if (text.find_first_not_of("\r\n", at) == std::string_view::npos) {
        return;
    }
    std::size_t line =
        static_cast<std::size_t>(std::count(text.begin(), text.begin() + at, '\r')) + 1;
    for (; at < text.size(); ++line) {
        const std::size_t end = std::min(text.find('\r', at), text.size());
        if (end > at && plan.rowsNotUsed++ == 0) {
            plan.firstUnusedRow = {ImportProblem::NoText, line,
                                   std::string(text.substr(at, end - at)), 0};
        }
        at = end + 2;
    }
}

}  // namespace

ImportPlan PlanTextImport(const TextRows& list, std::span<const uint8_t> bytes) {
    ImportPlan plan;
    const std::string_view text = TextOf(bytes);
    plan.refused = FileProblem(text);
    if (plan.Refused()) {
        return plan;
    }
    // The list's row of each entry number (the user may have sorted it by any column), -1 for
    // none; once a line has given the entry its text, -2 - row. No line index per entry: the
    // line a duplicate repeats is looked up again for the one duplicate that is reported.
    const int rows = list.GetRowCount();
    const auto entries = static_cast<std::size_t>(rows);
    std::vector<int> rowOf(entries + 1, -1);
    std::string scratch;
    for (int r = 0; r < rows; ++r) {
        const uint32_t id = ParseEntryId(list.CellView(kColumnId, r, scratch));
        if (id >= 1 && id <= entries && rowOf[id] == -1) {
            rowOf[id] = r;
        }
    }
    // At most one change per entry; room never touched costs nothing, growing would hold the
    // changes twice.
    plan.changes.reserve(entries);

    ForEachTextRow(bytes, [&](const TextRowView& row) {
        // A blank line gives nothing and asks for nothing.
        if (row.fields <= 1 && row.cells[kColumnId].empty() && !row.endsInLoneCr &&
            !row.afterLoneCr) {
            return;
        }
        const uint32_t id = ParseEntryId(row.cells[kColumnId]);
        ImportProblem problem = ImportProblem::None;
        if (row.endsInLoneCr || row.afterLoneCr) {
            problem = ImportProblem::LoneCr;
        } else if (row.fields < static_cast<std::size_t>(kColumnCount)) {
            problem = ImportProblem::NoText;
        } else if (id == 0 || id > entries || rowOf[id] == -1) {
            problem = ImportProblem::UnknownId;
        } else if (rowOf[id] < -1) {
            problem = ImportProblem::DuplicateId;
        }
        if (problem != ImportProblem::None) {
            if (plan.rowsNotUsed++ == 0) {
                plan.firstUnusedRow = {
                    problem, row.line, std::string(row.cells[kColumnId]),
                    problem == ImportProblem::DuplicateId ? FirstLineOf(bytes, id) : 0};
            }
            return;
        }
        const int r = rowOf[id];
        rowOf[id] = -2 - r;
        ++plan.rowsUsed;
        const std::string_view value = row.cells[kColumnValue];
        if (list.CellView(kColumnValue, r, scratch) != value) {
            plan.changes.push_back({r, value});
        }
    });

    CountUnreadLines(text, plan);

    for (std::size_t id = 1; id <= entries; ++id) {
        if (rowOf[id] >= 0 && plan.entriesWithoutRow++ == 0) {
            plan.firstMissingEntry = {ImportProblem::MissingEntry, 0, std::to_string(id), 0};
        }
    }
    return plan;
}

namespace {

bool HoldsSeparator(std::string_view cell) {
    return cell.find('\t') != std::string_view::npos || cell.find('\r') != std::string_view::npos;
}

}  // namespace

ReadBackCheck CheckReadBack(const TextRows& list) {
    const int rows = list.GetRowCount();
    std::string idScratch;
    std::string labelScratch;
    std::string valueScratch;
    // While each row's ID is its own number and no cell holds a zero byte, each row's line
    // reads back alone and as itself, whatever the lines around it: the texts come back as
    // they are, each entry once, and no line is left over.
    bool linesStandAlone = true;
    for (int r = 0; r < rows; ++r) {
        const std::string_view value = list.CellView(kColumnValue, r, valueScratch);
        const std::string_view label = list.CellView(kColumnLabel, r, labelScratch);
        if (HoldsSeparator(value) || HoldsSeparator(label)) {
            return {HoldsSeparator(value) ? ReadBack::TextSeparator : ReadBack::LabelSeparator, r,
                    list.GetCellText(kColumnId, r)};
        }
        if (linesStandAlone) {
            char number[16];
            const auto written = std::to_chars(number, number + sizeof number, r + 1);
            linesStandAlone =
                list.CellView(kColumnId, r, idScratch) ==
                    std::string_view(number, static_cast<std::size_t>(written.ptr - number)) &&
                value.find('\0') == std::string_view::npos &&
                label.find('\0') == std::string_view::npos;
        }
    }
    if (linesStandAlone) {
        return {};
    }
    // Some line reads back only as the lines around it let it: the whole export says how.
    const ImportPlan plan = PlanTextImport(list, BuildListText(list));
    if (!plan.changes.empty()) {
        const int row = plan.changes.front().row;
        return {ReadBack::TextChanged, row, list.GetCellText(kColumnId, row)};
    }
    if (plan.entriesWithoutRow > 0) {
        return {ReadBack::LineNotRead, -1, plan.firstMissingEntry.id};
    }
    if (plan.rowsNotUsed > 0) {
        return {ReadBack::LineNotRead, -1, plan.firstUnusedRow.id};
    }
    return {};
}

void ApplyTextImport(TextRows& list, const ImportPlan& plan) {
    if (plan.changes.empty()) {
        return;
    }
    list.SetRedraw(false);
    list.SetCellTexts(kColumnValue, plan.changes);
    list.AutoSizeColumns();
    list.SetRedraw(true);
}

}  // namespace lexinor
