#pragma once
// The rows of the entry list as data: three cells and one item data value per row, with the
// column sort and its renumbering. Both the Win32 list (which only displays these rows) and the
// tests' table model keep their rows here, so both behave alike by construction.
//
// Built to hold a whole big language file compactly: the cells' bytes live in large shared
// blocks, a row is a pointer and three lengths, and the rows sit in a chunked sequence that
// never copies all of them to grow. The row written last grows in place, so filling a row cell
// by cell wastes nothing; any other rewrite leaves the row's old bytes behind until the waste
// outgrows the live texts, and then the live texts move into fresh blocks.
// A text given to the rows must not point into them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "editor/compare_rows.h"
#include "editor/entry_list.h"

namespace lexinor {

class EntryRows {
public:
    EntryRows() = default;
    EntryRows(const EntryRows& other);
    EntryRows& operator=(const EntryRows& other);
    EntryRows(EntryRows&&) noexcept = default;
    EntryRows& operator=(EntryRows&&) noexcept = default;
    ~EntryRows() = default;

    [[nodiscard]] int Count() const { return static_cast<int>(rows_.size()); }
    [[nodiscard]] bool Has(int column, int row) const {
        return column >= 0 && column < kColumnCount && row >= 0 && row < Count();
    }
    // A row at position with its first cell set to text and its item data set to position; a
    // position past the end, or a negative one, appends (as the control does).
    void Insert(std::string_view text, int position);
    // A cell that does not exist is not changed.
    void SetCell(int column, int row, std::string_view text);
    // Sets many cells of one column, later ones over earlier ones for the same row. Many
    // changes move every row into fresh blocks, freeing each old block as soon as its rows
    // have left it, so the rows never hold their texts twice over.
    void SetCells(int column, std::span<const CellText> cells);
    // Valid until the next change of the rows; empty for a cell that does not exist.
    [[nodiscard]] std::string_view Cell(int column, int row) const;
    [[nodiscard]] int32_t ItemData(int row) const;
    void Clear();

    // Sorts by one column (only the first 49 bytes of a cell compare; numbers as numbers) and
    // renumbers every row's item data to its new position. Returns, for every new position, the
    // position the row had before. Rows whose keys are equal keep their order.
    std::vector<int> Sort(int column, bool numeric, bool ascending,
                          LeadBytePredicate isLeadByte = nullptr);

private:
    // A row's cells lie one after the other from text on.
    struct Row {
        char* text = nullptr;
        std::array<uint32_t, kColumnCount> length{};
        int32_t itemData = 0;
    };

    [[nodiscard]] static std::size_t Total(const Row& row);
    [[nodiscard]] static std::size_t Offset(const Row& row, std::size_t column);
    // Room for size bytes, counted as stored and live; null for none.
    [[nodiscard]] char* Reserve(std::size_t size);
    void CompactIfWasteful();
    // Gives the row fresh room holding its cells with one column's text replaced.
    void MoveWith(Row& target, std::size_t column, std::string_view text);

    std::deque<Row> rows_;
    std::vector<std::unique_ptr<char[]>> blocks_;
    char* free_ = nullptr;
    std::size_t room_ = 0;
    char* tail_ = nullptr;  // the last row's cells reserved in the open block, which may grow
    std::size_t storedBytes_ = 0;  // everything copied into the blocks
    std::size_t liveBytes_ = 0;    // what the cells still use
};

}  // namespace lexinor
