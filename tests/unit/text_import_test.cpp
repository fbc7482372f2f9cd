/*
 * Feeds tab-separated text to the import by id and checks the plan that comes back: which rows
 * change an entry, which go unused and why, and which entries no row names. The planning tests
 * build a list with Entries and pass it with the raw bytes to PlanTextImport. Ids count from 1 and
 * list rows from 0, so id 3 is row 2.
 */
#include "exchange/text_import.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/table_entry_list.h"
#include "tests/unit/test_files.h"

namespace lexinor {
namespace {

using test::Bytes;

// Every value starts as "old", so an imported text differs from it and counts as a change.
TableEntryList Entries(int count) {
    TableEntryList list;
    for (int r = 0; r < count; ++r) {
        list.InsertRow(std::to_string(r + 1), r);
        list.SetCellText("old", kColumnValue, r);
    }
    return list;
}

TEST(TextImportById, IdCellsArePlainDecimalEntryNumbers) {
    const struct {
        const char* cell;
        uint32_t id;
    } cases[] = {{"1", 1},
                 {"4294967295", 4294967295u},
                 {"4294967296", 0},            // beyond 32 bits
                 {"18446744073709551617", 0},  // would wrap to 1 in 64 bits
                 {"01", 0},
                 {"+1", 0},
                 {" 1", 0},
                 {"1 ", 0},
                 {"1a", 0},
                 {"", 0},
                 {"0", 0}};
    for (const auto& c : cases) {
        // 0 is the answer for a refused cell, which is why the cell "0" cannot be an id either.
        EXPECT_EQ(ParseEntryId(c.cell), c.id) << c.cell;
    }
}

// The byte after a CR without LF is passed over, so "12" reads as "2": that row, and the one
// the CR cut short, must not reach any entry.
TEST(TextImportById, RowsACrWithoutLfCutApartChangeNothing) {
    // With twelve entries the ids 1, 2 and 12 all exist, so a cut row taken by mistake would show
    // up as a second change.
    const TableEntryList list = Entries(12);
    const std::vector<uint8_t> bytes = Bytes("1\ta\tcut\r12\tb\ttwelve\r\n3\tc\tthree\r\n");
    const ImportPlan plan = PlanTextImport(list, bytes);
    ASSERT_EQ(plan.changes.size(), 1u);
    EXPECT_EQ(plan.changes[0].row, 2);
    EXPECT_EQ(plan.changes[0].Text(), "three");
    EXPECT_EQ(plan.rowsNotUsed, 2u);
    EXPECT_EQ(plan.firstUnusedRow.problem, ImportProblem::LoneCr);
    EXPECT_EQ(plan.firstUnusedRow.line, 1u);
}

TEST(TextImportById, ReportsTheFirstUnusedRowAndTheMissingEntries) {
    const TableEntryList list = Entries(4);
    const std::vector<uint8_t> bytes = Bytes("2\tx\tfirst\r\n\r\n2\tx\tsecond\r\n9\tx\tnine\r\n");
    const ImportPlan plan = PlanTextImport(list, bytes);
    ASSERT_EQ(plan.changes.size(), 1u);
    EXPECT_EQ(plan.changes[0].Text(), "first");
    EXPECT_EQ(plan.rowsUsed, 1u);
    EXPECT_EQ(plan.rowsNotUsed, 2u);  // the blank line asks for nothing
    EXPECT_EQ(plan.firstUnusedRow.problem, ImportProblem::DuplicateId);
    EXPECT_EQ(plan.firstUnusedRow.line, 3u);
    EXPECT_EQ(plan.firstUnusedRow.firstLine, 1u);
    // Ids 1, 3 and 4 have no row; the unknown id 9 does not count here.
    EXPECT_EQ(plan.entriesWithoutRow, 3u);
    EXPECT_EQ(plan.firstMissingEntry.id, "1");
}

}  // namespace
}  // namespace lexinor
