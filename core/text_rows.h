#pragma once
// The texts of a document as rows of three cells (ID, Label, Value): the shape in which the
// exchange formats and Find read and change them. The window's entry list is such rows, and so
// is an open document read without a window.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace lexinor {

inline constexpr int kColumnId = 0;
inline constexpr int kColumnLabel = 1;
inline constexpr int kColumnValue = 2;
inline constexpr int kColumnCount = 3;

// One cell's new text for SetCellTexts; the text is not the rows' own. 16 bytes, as an import
// plans one for every entry: a cell's length fits 32 bits, as the rows keep it.
struct CellText {
    CellText() = default;
    CellText(int atRow, std::string_view text)
        : data_(text.data()),
          size_(static_cast<uint32_t>(std::min<std::size_t>(text.size(), UINT32_MAX))),
          row(atRow) {}
    [[nodiscard]] std::string_view Text() const { return {data_, size_}; }

private:
    const char* data_ = nullptr;
    uint32_t size_ = 0;

public:
    int row = 0;
};
static_assert(sizeof(CellText) <= 16);

class TextRows {
public:
    virtual ~TextRows() = default;
    // Appends a row at position (always GetRowCount()) with its item data set to position and
    // its first cell set to text.
    virtual void InsertRow(const std::string& text, int position) = 0;
    // A cell that does not exist is not changed.
    virtual void SetCellText(const std::string& text, int column, int row) = 0;
    // Sets many cells of one column as SetCellText sets each, in order.
    virtual void SetCellTexts(int column, std::span<const CellText> cells) {
        for (const CellText& cell : cells) {
            SetCellText(std::string(cell.Text()), column, cell.row);
        }
    }
    // The whole text of a cell, of any length; the empty text for a cell that does not exist.
    [[nodiscard]] virtual std::string GetCellText(int column, int row) const = 0;
    // The same text as a view, for reading every cell without a string each: into the rows'
    // own bytes where the text lies there whole, else into scratch. Valid until the rows or
    // scratch change.
    [[nodiscard]] virtual std::string_view CellView(int column, int row,
                                                    std::string& scratch) const {
        scratch = GetCellText(column, row);
        return scratch;
    }
    [[nodiscard]] virtual int GetRowCount() const = 0;
    // Many changes in a row: a list on screen stops painting meanwhile.
    virtual void SetRedraw(bool on) = 0;
    // After many changes: a list on screen fits its columns to the texts.
    virtual void AutoSizeColumns() = 0;
};

}  // namespace lexinor
