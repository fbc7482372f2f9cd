#pragma once
// The entry list as an in-memory table: rows of three cells plus one item data value, sorted
// with the same comparison and renumbering as the Win32 list. Records what a window would
// show (redraw state, column widths) so that tests can look at it.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "editor/entry_list.h"

namespace lexinor {

class TableEntryList : public EntryList {
public:
    struct Row {
        std::array<std::string, kColumnCount> cells;
        int32_t itemData = 0;
    };

    void InsertRow(const std::string& text, int position) override;
    void SetCellText(const std::string& text, int column, int row) override;
    [[nodiscard]] std::string GetCellText(int column, int row) const override;
    [[nodiscard]] int GetRowCount() const override { return static_cast<int>(rows_.size()); }
    [[nodiscard]] int GetSelectionMark() const override { return selectionMark_; }
    void DeleteAllRows() override;
    void SetRedraw(bool on) override;
    void AutoSizeColumns() override;
    void SetColumnWidth(int column, int width) override;
    void SortByColumn(int column, bool numeric, bool ascending) override;

    // What a user's click would set; -1 for none. Emptying the list clears it.
    void SetSelectionMark(int row) { selectionMark_ = row; }

    [[nodiscard]] const std::vector<Row>& Rows() const { return rows_; }
    [[nodiscard]] bool RedrawOn() const { return redrawOn_; }
    // Every SetRedraw call in order.
    [[nodiscard]] const std::vector<bool>& RedrawCalls() const { return redrawCalls_; }
    [[nodiscard]] const std::array<int, kColumnCount>& ColumnWidths() const { return widths_; }
    [[nodiscard]] int AutoSizeCount() const { return autoSizeCount_; }
    // Rows inserted while redrawing was on: each would have cost a repaint.
    [[nodiscard]] int RowsInsertedWhileDrawing() const { return rowsInsertedWhileDrawing_; }
    [[nodiscard]] int SortCount() const { return sortCount_; }

private:
    [[nodiscard]] bool Has(int column, int row) const;

    std::vector<Row> rows_;
    int selectionMark_ = -1;
    bool redrawOn_ = true;
    std::vector<bool> redrawCalls_;
    std::array<int, kColumnCount> widths_ = {50, 100, 100};
    int autoSizeCount_ = 0;
    int rowsInsertedWhileDrawing_ = 0;
    int sortCount_ = 0;
};

}  // namespace lexinor
