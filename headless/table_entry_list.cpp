/*
 * Keeps the rows in a vector and reaches cells by position through one bounds check, so a write
 * outside the table is dropped and a read there gives empty text. A sort fetches each row's key
 * through its item data, orders row indices, moves the rows and renumbers the item data, which the
 * next sort depends on. The redraw, width and counter fields only record calls and have no
 * influence on the rows.
 */
#include "headless/table_entry_list.h"

#include <algorithm>
#include <numeric>
#include <string_view>

#include "editor/compare_rows.h"

namespace lexinor {

bool TableEntryList::Has(int column, int row) const {
    return column >= 0 && column < kColumnCount && row >= 0 && row < GetRowCount();
}

void TableEntryList::InsertRow(const std::string& text, int position) {
    // Like the control: a position past the end (or a negative one) appends.
    const int at = (position < 0 || position > GetRowCount()) ? GetRowCount() : position;
    Row row;
    row.cells[kColumnId] = text;
    row.itemData = position;
    rows_.insert(rows_.begin() + at, std::move(row));
    if (redrawOn_) {
        ++rowsInsertedWhileDrawing_;
    }
}

void TableEntryList::SetCellText(const std::string& text, int column, int row) {
    if (Has(column, row)) {
        rows_[static_cast<std::size_t>(row)].cells[static_cast<std::size_t>(column)] = text;
    }
}

std::string TableEntryList::GetCellText(int column, int row) const {
    if (!Has(column, row)) {
        return {};
    }
    return rows_[static_cast<std::size_t>(row)].cells[static_cast<std::size_t>(column)];
}

// The selection mark would point at a row that is gone, so it goes too; the counters and the
// recorded redraw calls stay.
void TableEntryList::DeleteAllRows() {
    rows_.clear();
    selectionMark_ = -1;
}

void TableEntryList::SetRedraw(bool on) {
    redrawOn_ = on;
    redrawCalls_.push_back(on);
}

void TableEntryList::AutoSizeColumns() {
    if (!rows_.empty()) {
        ++autoSizeCount_;
    }
}

void TableEntryList::SetColumnWidth(int column, int width) {
    if (column >= 0 && column < kColumnCount) {
        widths_[static_cast<std::size_t>(column)] = width;
    }
}

void TableEntryList::SortByColumn(int column, bool numeric, bool ascending) {
    ++sortCount_;
    const SortKind kind = numeric
                              ? (ascending ? SortKind::NumberAscending : SortKind::NumberDescending)
                              : (ascending ? SortKind::TextAscending : SortKind::TextDescending);
    // The comparison reaches a row's cell through its item data, as the control's callback
    // does; between sorts the item data equals the row's position.
    const std::size_t n = rows_.size();
    // The keys are views into the cells of rows_, so no row may move until the order is complete.
    std::vector<std::string_view> keys(n);
    std::vector<int32_t> numbers(numeric ? n : 0);
    for (std::size_t r = 0; r < n; ++r) {
        const int source = rows_[r].itemData;
        // Static because a key may keep a view of it after this loop step. It stands in when the
        // item data names no row, where indexing would read outside the vector.
        static const std::string kEmpty;
        const std::string& cell =
            Has(column, source)
                ? rows_[static_cast<std::size_t>(source)].cells[static_cast<std::size_t>(column)]
                : kEmpty;
        keys[r] = CompareView(cell);
        if (numeric) {
            numbers[r] = ParseCellNumber(keys[r]);
        }
    }
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    auto less = [&](std::size_t x, std::size_t y) {
        if (numeric) {
            // Descending swaps the operands instead of negating the result, so equal numbers
            // compare as equal both ways and the stable sort keeps their order. Numbers 10, 2, 10
            // ascending give the order 1, 0, 2, and descending 0, 2, 1.
            return ascending ? numbers[x] < numbers[y] : numbers[y] < numbers[x];
        }
        return CompareRowTexts(keys[x], keys[y], static_cast<int32_t>(kind)) < 0;
    };
    std::stable_sort(order.begin(), order.end(), less);

    std::vector<Row> sorted;
    sorted.reserve(n);
    for (const std::size_t r : order) {
        sorted.push_back(std::move(rows_[r]));
    }
    rows_ = std::move(sorted);
    // Without this the item data would still hold positions from before the move, and the next
    // sort would take its keys from the wrong rows.
    for (std::size_t r = 0; r < n; ++r) {
        rows_[r].itemData = static_cast<int32_t>(r);
    }
}

}  // namespace lexinor
