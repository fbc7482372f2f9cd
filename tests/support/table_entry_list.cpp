/*
 * Hands row and cell work to rows_ and records beside it what the caller asked of the display.
 * SetRedraw(false) before a batch of InsertRow calls keeps those rows out of the repaint count.
 */
#include "tests/support/table_entry_list.h"

namespace lexinor {

TableEntryList::Row TableEntryList::Copy(const EntryRows& rows, int at) {
    Row row;
    for (int c = 0; c < kColumnCount; ++c) {
        row.cells[static_cast<std::size_t>(c)] = std::string(rows.Cell(c, at));
    }
    row.itemData = rows.ItemData(at);
    return row;
}

void TableEntryList::InsertRow(const std::string& text, int position) {
    rows_.Insert(text, position);
    if (redrawOn_) {
        ++rowsInsertedWhileDrawing_;
    }
}

void TableEntryList::SetCellText(const std::string& text, int column, int row) {
    rows_.SetCell(column, row, text);
}

void TableEntryList::SetCellTexts(int column, std::span<const CellText> cells) {
    rows_.SetCells(column, cells);
}

std::string TableEntryList::GetCellText(int column, int row) const {
    return std::string(rows_.Cell(column, row));
}

void TableEntryList::DeleteAllRows() {
    rows_.Clear();
    // The mark is a row position, so it must not outlive the rows.
    selectionMark_ = -1;
}

void TableEntryList::SetRedraw(bool on) {
    redrawOn_ = on;
    redrawCalls_.push_back(on);
}

void TableEntryList::AutoSizeColumns() {
    // Calls on an empty list are not counted.
    if (rows_.Count() > 0) {
        ++autoSizeCount_;
    }
}

void TableEntryList::SetColumnWidth(int column, int width) {
    // Other columns are ignored, since the number indexes widths_ directly.
    if (column >= 0 && column < kColumnCount) {
        widths_[static_cast<std::size_t>(column)] = width;
    }
}

void TableEntryList::SortByColumn(int column, bool numeric, bool ascending) {
    // Counts the request, whatever Sort returns.
    ++sortCount_;
    static_cast<void>(rows_.Sort(column, numeric, ascending));
}

}  // namespace lexinor
