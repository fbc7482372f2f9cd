#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/compare_rows.h"
#include "tests/support/table_entry_list.h"

namespace lexinor {
namespace {

TEST(CompareRowsTest, TextComparisonOfTheFirst49Bytes) {
    const std::string base(49, 'x');
    struct Case {
        std::string a, b;
        int expected;
        const char* why;
    };
    const std::vector<Case> cases = {
        {"abc", "abc", 0, "equal"},
        {"100", "ff", -1, "text order, not numbers"},
        {"ab", "abc", -1, "a text that ends first is smaller"},
        {"\x80", "z", 1, "bytes compare unsigned"},
        {"", "", 0, "both empty"},
        {base + "a", base + "b", 0, "only 49 bytes compare"},
        {base.substr(1) + "a", base.substr(1) + "b", -1, "the 49th byte still compares"},
        {std::string("a\0z", 3), std::string("a\0b", 3), 0, "a cell ends at its zero byte"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CompareCellTexts(c.a, c.b), c.expected) << c.why;
        EXPECT_EQ(CompareCellTexts(c.b, c.a), -c.expected) << c.why;
    }
}

TEST(CompareRowsTest, LeadBytePairsCountAsOneCharacter) {
    // With 0x81 as a lead byte, "\x81\x40" is one character of value 0x8140, which is
    // greater than the single character 0xFF; byte by byte it would be smaller.
    auto isLead = [](uint8_t b) { return b == 0x81; };
    EXPECT_EQ(CompareCellTexts("\x81\x40", "\xff", isLead), 1);
    EXPECT_EQ(CompareCellTexts("\x81\x40", "\xff"), -1);
    // A lead byte with nothing after it is a character of its own.
    EXPECT_EQ(CompareCellTexts("\x81", "\x81\x40", isLead), -1);
}

TEST(CompareRowsTest, NumberParsing) {
    struct Case {
        std::string text;
        int32_t expected;
    };
    const std::vector<Case> cases = {
        {"42", 42},
        {"  \t7x", 7},
        {"+5", 5},
        {"-12", -12},
        {"abc", 0},
        {"", 0},
        {"- 3", 0},
        {"2147483648", INT32_MAX},
        {"-2147483649", INT32_MIN},
        {std::string(60, '9'), INT32_MAX},
        {"0010", 10},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseCellNumber(c.text), c.expected) << c.text;
    }
}

TEST(CompareRowsTest, SortKinds) {
    EXPECT_LT(CompareRowTexts("9", "10", static_cast<int32_t>(SortKind::NumberAscending)), 0);
    EXPECT_GT(CompareRowTexts("9", "10", static_cast<int32_t>(SortKind::NumberDescending)), 0);
    EXPECT_GT(CompareRowTexts("9", "10", static_cast<int32_t>(SortKind::TextAscending)), 0);
    EXPECT_LT(CompareRowTexts("9", "10", static_cast<int32_t>(SortKind::TextDescending)), 0);
    EXPECT_EQ(CompareRowTexts("9", "10", 4), 0);
    EXPECT_EQ(CompareRowTexts("9", "10", -1), 0);
    // The extremes order correctly where a 32-bit difference would wrap.
    EXPECT_LT(CompareRowTexts("-2147483648", "2147483647",
                              static_cast<int32_t>(SortKind::NumberAscending)),
              0);
}

// "literal" + std::to_string trips a false -Wrestrict of the i686 GCC 12.
std::string Tagged(const char* tag, std::size_t n) {
    std::string s(tag);
    s += std::to_string(n);
    return s;
}

// A list of rows whose ID cells are 1..n and whose other cells are given.
TableEntryList MakeList(const std::vector<std::pair<std::string, std::string>>& labelsAndValues) {
    TableEntryList list;
    for (std::size_t i = 0; i < labelsAndValues.size(); ++i) {
        const int row = static_cast<int>(i);
        list.InsertRow(std::to_string(i + 1), row);
        list.SetCellText(labelsAndValues[i].first, kColumnLabel, row);
        list.SetCellText(labelsAndValues[i].second, kColumnValue, row);
    }
    return list;
}

std::vector<std::string> Column(const TableEntryList& list, int column) {
    std::vector<std::string> out;
    for (int r = 0; r < list.GetRowCount(); ++r) {
        out.push_back(list.GetCellText(column, r));
    }
    return out;
}

TEST(TableEntryListTest, NumericSortOfIdsAndRenumbering) {
    std::vector<std::pair<std::string, std::string>> cells;
    for (std::size_t i = 1; i <= 11; ++i) {
        cells.emplace_back(Tagged("h", i), Tagged("t", i));
    }
    TableEntryList list = MakeList(cells);

    list.SortByColumn(kColumnId, true, false);
    EXPECT_EQ(Column(list, kColumnId),
              (std::vector<std::string>{"11", "10", "9", "8", "7", "6", "5", "4", "3", "2", "1"}));
    list.SortByColumn(kColumnId, true, true);
    const auto ids = Column(list, kColumnId);
    EXPECT_EQ(ids[8], "9");
    EXPECT_EQ(ids[9], "10");
    for (int r = 0; r < list.GetRowCount(); ++r) {
        EXPECT_EQ(list.Rows()[static_cast<std::size_t>(r)].itemData, r);
        // Cells travel with their row.
        EXPECT_EQ(list.GetCellText(kColumnValue, r),
                  Tagged("t", std::stoul(list.GetCellText(kColumnId, r))));
    }
}

TEST(TableEntryListTest, TextSortAndUnnumberedIds) {
    TableEntryList list = MakeList({{"ff", "b"}, {"100", "a"}, {"1f", "c"}});
    list.SortByColumn(kColumnLabel, false, true);
    EXPECT_EQ(Column(list, kColumnLabel), (std::vector<std::string>{"100", "1f", "ff"}));
    EXPECT_EQ(Column(list, kColumnId), (std::vector<std::string>{"2", "3", "1"}));

    // An ID that is no number (after an import) sorts as 0.
    list.SetCellText("x", kColumnId, 1);
    list.SortByColumn(kColumnId, true, true);
    EXPECT_EQ(Column(list, kColumnId), (std::vector<std::string>{"x", "1", "2"}));
    for (int r = 0; r < list.GetRowCount(); ++r) {
        EXPECT_EQ(list.Rows()[static_cast<std::size_t>(r)].itemData, r);
    }
}

TEST(TableEntryListTest, TextsEqualIn49BytesStayTogether) {
    const std::string common(49, 'q');
    TableEntryList list = MakeList({{"", common + "b"}, {"", "r"}, {"", common + "a"}});
    list.SortByColumn(kColumnValue, false, true);
    // Their order among themselves is the sort's; both come before "r".
    EXPECT_EQ(list.GetCellText(kColumnValue, 2), "r");
    // No text is cut by the sort.
    EXPECT_EQ(list.GetCellText(kColumnValue, 0).size(), 50u);
    EXPECT_EQ(list.GetCellText(kColumnValue, 1).size(), 50u);
}

TEST(TableEntryListTest, CellsAndState) {
    TableEntryList list;
    list.AutoSizeColumns();
    EXPECT_EQ(list.AutoSizeCount(), 0);  // nothing on an empty list
    EXPECT_EQ(list.ColumnWidths(), (std::array<int, 3>{50, 100, 100}));

    const std::string longText(5000, 'L');
    list.InsertRow("1", 0);
    list.SetCellText(longText, kColumnValue, 0);
    EXPECT_EQ(list.GetCellText(kColumnValue, 0), longText);
    // Missing cells: nothing changes, and they read empty.
    list.SetCellText("x", kColumnValue, 1);
    list.SetCellText("x", 3, 0);
    list.SetCellText("x", -1, 0);
    EXPECT_EQ(list.GetRowCount(), 1);
    EXPECT_EQ(list.GetCellText(kColumnValue, 1), "");
    EXPECT_EQ(list.GetCellText(3, 0), "");
    EXPECT_EQ(list.GetCellText(kColumnValue, -1), "");

    list.AutoSizeColumns();
    EXPECT_EQ(list.AutoSizeCount(), 1);
    EXPECT_EQ(list.GetSelectionMark(), -1);
    list.SetSelectionMark(0);
    EXPECT_EQ(list.GetSelectionMark(), 0);
    list.DeleteAllRows();
    EXPECT_EQ(list.GetRowCount(), 0);
    EXPECT_EQ(list.GetSelectionMark(), -1);
}

}  // namespace
}  // namespace lexinor
