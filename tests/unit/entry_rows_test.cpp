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

// Setting most of a column at once moves every row to fresh blocks: rows spread over many
// blocks and out of their storage order (after a sort), rows without cells, a row with a
// block of its own, a row given twice and a row that does not exist must all read back as if
// each cell had been set alone.
TEST(EntryRows, ManyCellsSetAtOnceReadBackAsSetOneByOne) {
    constexpr int kRows = 900;
    EntryRows rows;
    for (int r = 0; r < kRows; ++r) {
        rows.Insert(r % 10 == 3 ? std::string() : std::to_string((r * 7) % kRows + 1), r);
        if (r % 10 != 3) {
            rows.SetCell(kColumnLabel, r, Label(r));
            rows.SetCell(
                kColumnValue, r,
                TextOf(r, 0, r == 5 ? 400'000u : 1000u + static_cast<std::size_t>(r % 50)));
        }
    }
    static_cast<void>(rows.Sort(kColumnId, true, true));
    std::vector<std::string> texts;
    std::vector<CellText> cells;
    for (int r = 0; r < kRows; r += 2) {
        texts.push_back(TextOf(r, 1, r % 4 == 0 ? 0u : static_cast<std::size_t>(2000 - r)));
    }
    texts.push_back("given twice");
    for (int r = 0, i = 0; r < kRows; r += 2, ++i) {
        cells.push_back({r, texts[static_cast<std::size_t>(i)]});
    }
    cells.push_back({4, texts.back()});
    cells.push_back({kRows, "no such row"});
    cells.push_back({-1, "no such row"});

    EntryRows expected(rows);
    for (const CellText& cell : cells) {
        expected.SetCell(kColumnValue, cell.row, cell.Text());
    }
    rows.SetCells(kColumnValue, cells);
    ASSERT_EQ(rows.Count(), kRows);
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumnCount; ++c) {
            ASSERT_EQ(rows.Cell(c, r), expected.Cell(c, r)) << "row " << r << " column " << c;
        }
        EXPECT_EQ(rows.ItemData(r), expected.ItemData(r));
    }
    EXPECT_EQ(rows.Cell(kColumnValue, 4), "given twice");
    // The rows still take single changes after the move.
    rows.SetCell(kColumnValue, 1, "after");
    EXPECT_EQ(rows.Cell(kColumnValue, 1), "after");
    EXPECT_EQ(rows.Cell(kColumnValue, 3), expected.Cell(kColumnValue, 3));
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
