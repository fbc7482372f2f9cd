// The rows behind both entry lists: texts stay right through rewrites, the compaction that
// rewrites leave behind, copies and sorts.
#include "editor/entry_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lexinor {
namespace {

// Built by appending: GCC 12 warns wrongly about concatenations of short strings at -O2.
std::string TextOf(int row, int round, std::size_t length) {
    std::string text = std::to_string(row);
    text += ':';
    text += std::to_string(round);
    text.resize(length, static_cast<char>('a' + (row + round) % 26));
    return text;
}

std::string Label(int row) {
    std::string text(1, 'h');
    text += std::to_string(row);
    return text;
}

// Enough rewrites of long texts that the waste outgrows the live texts several times over, so
// that the live texts move to fresh blocks while the rows keep changing. Each round rewrites
// a third of the rows: the others must come through every move unchanged.
TEST(EntryRows, RewrittenCellsReadBackThroughCompaction) {
    EntryRows rows;
    constexpr int kRows = 600;
    constexpr int kRounds = 40;
    const auto length = [](int r) { return 3000 + static_cast<std::size_t>(r); };
    for (int r = 0; r < kRows; ++r) {
        rows.Insert(std::to_string(r + 1), r);
        rows.SetCell(kColumnLabel, r, Label(r));
    }
    for (int round = 0; round < kRounds; ++round) {
        for (int r = 0; r < kRows; ++r) {
            if ((r + round) % 3 == 0) {
                rows.SetCell(kColumnValue, r, TextOf(r, round, length(r)));
            }
        }
    }
    // One text larger than a block.
    const std::string huge(3'000'000, 'Z');
    rows.SetCell(kColumnValue, 7, huge);
    ASSERT_EQ(rows.Count(), kRows);
    for (int r = 0; r < kRows; ++r) {
        EXPECT_EQ(rows.Cell(kColumnId, r), std::to_string(r + 1));
        EXPECT_EQ(rows.Cell(kColumnLabel, r), Label(r));
        int last = kRounds - 1;
        while ((r + last) % 3 != 0) {
            --last;
        }
        if (r != 7) {
            ASSERT_EQ(rows.Cell(kColumnValue, r), TextOf(r, last, length(r))) << "row " << r;
        }
    }
    EXPECT_EQ(rows.Cell(kColumnValue, 7), huge);
}

TEST(EntryRows, ACopyIsIndependentAndEmptyCellsStayEmpty) {
    EntryRows rows;
    rows.Insert("1", 0);
    rows.Insert("2", 1);
    rows.SetCell(kColumnValue, 1, "two");
    EntryRows copy = rows;
    copy.SetCell(kColumnValue, 1, "changed");
    copy.Insert("0", 0);
    EXPECT_EQ(rows.Count(), 2);
    EXPECT_EQ(rows.Cell(kColumnValue, 1), "two");
    EXPECT_EQ(rows.Cell(kColumnValue, 0), "");
    EXPECT_EQ(copy.Cell(kColumnValue, 2), "changed");
    EXPECT_EQ(copy.Cell(kColumnId, 0), "0");
    EXPECT_EQ(copy.ItemData(0), 0);
    EXPECT_EQ(copy.ItemData(1), 0);  // the row inserted first at position 0
    rows.Clear();
    EXPECT_EQ(rows.Count(), 0);
    EXPECT_EQ(rows.Cell(kColumnId, 0), "");
}

TEST(EntryRows, SortReportsWhereEachRowCameFrom) {
    EntryRows rows;
    const std::vector<std::string> ids = {"3", "10", "1", "2"};
    for (std::size_t r = 0; r < ids.size(); ++r) {
        rows.Insert(ids[r], static_cast<int>(r));
    }
    EXPECT_EQ(rows.Sort(kColumnId, true, true), (std::vector<int>{2, 3, 0, 1}));
    EXPECT_EQ(rows.Cell(kColumnId, 3), "10");
    EXPECT_EQ(rows.Sort(kColumnId, false, true),
              (std::vector<int>{0, 3, 1, 2}));  // "1" "10" "2" "3"
    for (int r = 0; r < rows.Count(); ++r) {
        EXPECT_EQ(rows.ItemData(r), r);
    }
}

}  // namespace
}  // namespace lexinor
