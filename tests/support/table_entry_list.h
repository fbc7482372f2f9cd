#pragma once
// The entry list as an in-memory table: rows of three cells plus one item data value, sorted
// with the same comparison and renumbering as the Win32 list. Records what a window would
// show (redraw state, column widths) so that tests can look at it.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "editor/entry_list.h"
#include "editor/entry_rows.h"

namespace lexinor {

class TableEntryList : public EntryList {
public:
    // A copy of one row, for tests to look at.
    struct Row {
        std::array<std::string, kColumnCount> cells;
        int32_t itemData = 0;
    };
    // The rows by position, each read as a copy.
    class RowsView {
    public:
        class Iterator {
        public:
            Iterator(const EntryRows& rows, int at) : rows_(&rows), at_(at) {}
            Row operator*() const { return Copy(*rows_, at_); }
            Iterator& operator++() {
                ++at_;
                return *this;
            }
            bool operator!=(const Iterator& other) const { return at_ != other.at_; }

        private:
            const EntryRows* rows_;
            int at_;
        };
        explicit RowsView(const EntryRows& rows) : rows_(rows) {}
        [[nodiscard]] std::size_t size() const { return static_cast<std::size_t>(rows_.Count()); }
        Row operator[](std::size_t at) const { return Copy(rows_, static_cast<int>(at)); }
        [[nodiscard]] Iterator begin() const { return {rows_, 0}; }
        [[nodiscard]] Iterator end() const { return {rows_, rows_.Count()}; }

    private:
        const EntryRows& rows_;
    };

    void InsertRow(const std::string& text, int position) override;
    void SetCellText(const std::string& text, int column, int row) override;
    void SetCellTexts(int column, std::span<const CellText> cells) override;
    [[nodiscard]] std::string GetCellText(int column, int row) const override;
    [[nodiscard]] int GetRowCount() const override { return rows_.Count(); }
    [[nodiscard]] int GetSelectionMark() const override { return selectionMark_; }
    void DeleteAllRows() override;
    void SetRedraw(bool on) override;
    void AutoSizeColumns() override;
    void SetColumnWidth(int column, int width) override;
    void SortByColumn(int column, bool numeric, bool ascending) override;

    // What a user's click would set; -1 for none. Emptying the list clears it.
    void SetSelectionMark(int row) { selectionMark_ = row; }

    [[nodiscard]] RowsView Rows() const { return RowsView(rows_); }
    [[nodiscard]] bool RedrawOn() const { return redrawOn_; }
    // Every SetRedraw call in order.
    [[nodiscard]] const std::vector<bool>& RedrawCalls() const { return redrawCalls_; }
    [[nodiscard]] const std::array<int, kColumnCount>& ColumnWidths() const { return widths_; }
    [[nodiscard]] int AutoSizeCount() const { return autoSizeCount_; }
    // Rows inserted while redrawing was on: each would have cost a repaint.
    [[nodiscard]] int RowsInsertedWhileDrawing() const { return rowsInsertedWhileDrawing_; }
    [[nodiscard]] int SortCount() const { return sortCount_; }

private:
    static Row Copy(const EntryRows& rows, int at);

    EntryRows rows_;
    int selectionMark_ = -1;
    bool redrawOn_ = true;
    std::vector<bool> redrawCalls_;
    std::array<int, kColumnCount> widths_ = {50, 100, 100};
    int autoSizeCount_ = 0;
    int rowsInsertedWhileDrawing_ = 0;
    int sortCount_ = 0;
};

}  // namespace lexinor
