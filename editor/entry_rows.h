#pragma once
// The rows of the entry list as data: three cells and one item data value per row, with the
// column sort and its renumbering. Both the Win32 list (which only displays these rows) and the
// headless table model keep their rows here, so both behave alike by construction.
//
// Built to hold a whole big language file compactly: the cells' bytes live in large shared
// blocks, a row is a few pointers and lengths, and the rows sit in a chunked sequence that never
// copies all of them to grow. A rewritten cell leaves its old bytes behind until the waste
// outgrows the live texts; then the live texts move into fresh blocks.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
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
    struct Row {
        std::array<const char*, kColumnCount> text{};
        std::array<uint32_t, kColumnCount> length{};
        int32_t itemData = 0;
    };

    [[nodiscard]] const char* Store(std::string_view text);
    void CompactIfWasteful();

    std::deque<Row> rows_;
    std::vector<std::unique_ptr<char[]>> blocks_;
    char* free_ = nullptr;
    std::size_t room_ = 0;
    std::size_t storedBytes_ = 0;  // everything copied into the blocks
    std::size_t liveBytes_ = 0;    // what the cells still use
};

}  // namespace lexinor
