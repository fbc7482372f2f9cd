/*
 * Exercises reading an exported list back: first how PlanTextImport matches lines to entries by
 * ID, then what CheckReadBack says of a list before it is exported. The read-back tests keep a
 * slow reference, ReadBackOfWholeExport, which builds the whole export and plans an import of it.
 * Both answers are compared with a hand-written result, so the quick check and the reference
 * cannot drift apart together unnoticed. The same comparison runs over plain table rows and over
 * an open document's rows.
 */
#include "exchange/text_import.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/document.h"
#include "exchange/text_exchange.h"
#include "tests/support/table_entry_list.h"
#include "tests/unit/language_fixture.h"
#include "tests/unit/test_files.h"

namespace lexinor {
namespace {

using test::Bytes;

// IDs run from "1" while rows run from 0, so entry 3 sits in row 2. The texts are "old", which
// lets an imported text that differs show up as a change.
TableEntryList Entries(int count) {
    TableEntryList list;
    for (int r = 0; r < count; ++r) {
        list.InsertRow(std::to_string(r + 1), r);
        list.SetCellText("old", kColumnValue, r);
    }
    return list;
}

// Zero is the answer for a cell that names no entry, so "0" and a malformed cell give the same
// result. The largest number accepted is 4294967295.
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
        EXPECT_EQ(ParseEntryId(c.cell), c.id) << c.cell;
    }
}

// The byte after a CR without LF is passed over, so "12" reads as "2": that row, and the one
// the CR cut short, must not reach any entry.
TEST(TextImportById, RowsACrWithoutLfCutApartChangeNothing) {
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
    // A duplicate reports two lines: its own, 3, and the one that used the ID first, 1.
    EXPECT_EQ(plan.firstUnusedRow.firstLine, 1u);
    EXPECT_EQ(plan.entriesWithoutRow, 3u);
    EXPECT_EQ(plan.firstMissingEntry.id, "1");
}

// What planning an import of the whole export says, after the separators of every row: the
// answer the one pass must give.
ReadBackCheck ReadBackOfWholeExport(const TextRows& list) {
    // The whole list is searched before the export is built, so a separator in a late row outranks
    // a changed text in an earlier one. Within a row the text is looked at before the label.
    for (int r = 0; r < list.GetRowCount(); ++r) {
        for (const auto& [column, result] : {std::pair{kColumnValue, ReadBack::TextSeparator},
                                             std::pair{kColumnLabel, ReadBack::LabelSeparator}}) {
            const std::string cell = list.GetCellText(column, r);
            // LF is left out on purpose of this search: a text such as "two\nlines\n" reads back
            // unchanged.
            if (cell.find_first_of("\t\r") != std::string::npos) {
                return {result, r, list.GetCellText(kColumnId, r)};
            }
        }
    }
    // The export is planned against the list it came from, so a faithful round trip yields no
    // changes.
    const ImportPlan plan = PlanTextImport(list, BuildListText(list));
    if (!plan.changes.empty()) {
        const int row = plan.changes.front().row;
        return {ReadBack::TextChanged, row, list.GetCellText(kColumnId, row)};
    }
    // Reached when no text changed, yet a line or an entry found no partner. No single row is to
    // blame, hence -1, and a missing entry's ID goes before that of an unused line.
    if (plan.entriesWithoutRow > 0 || plan.rowsNotUsed > 0) {
        return {ReadBack::LineNotRead, -1,
                plan.entriesWithoutRow > 0 ? plan.firstMissingEntry.id : plan.firstUnusedRow.id};
    }
    return {};
}

void ExpectSame(const ReadBackCheck& got, const ReadBackCheck& want) {
    EXPECT_EQ(got.result, want.result);
    EXPECT_EQ(got.row, want.row);
    EXPECT_EQ(got.id, want.id);
}

using Row = std::array<std::string, kColumnCount>;

TEST(ReadBack, OnePassAnswersAsTheWholeExportReadBack) {
    using std::string_literals::operator""s;
    // The s suffix keeps zero bytes: "x\0y"s has three characters, where the plain literal would
    // become "x". In the case with a TAB in an ID, the first line starts with ID 2, so the second
    // row is the one whose text changes.
    const struct {
        const char* what;
        std::vector<Row> rows;
        ReadBackCheck want;
    } cases[] = {
        {"plain rows, LF and empty cells",
         {{"1", "a", "x"}, {"2", "", ""}, {"3", "b", "two\nlines\n"}},
         {}},
        {"no rows", {}, {}},
        {"a TAB in a text",
         {{"1", "a", "x"}, {"2", "b", "l\tr"}},
         {ReadBack::TextSeparator, 1, "2"}},
        {"a CR in a label", {{"1", "a\r", "x"}}, {ReadBack::LabelSeparator, 0, "1"}},
        {"the text before the label of one row",
         {{"1", "a\t", "x\r"}},
         {ReadBack::TextSeparator, 0, "1"}},
        {"the first row with a separator",
         {{"1", "a", "x"}, {"2", "\t", "y"}, {"3", "c", "\t"}},
         {ReadBack::LabelSeparator, 1, "2"}},
        {"a separator after a row that reads back changed",
         {{"1", "a", "x\0y"s}, {"2", "b", "z\r"}},
         {ReadBack::TextSeparator, 1, "2"}},
        {"a zero byte in a text ends the export",
         {{"1", "a", "x"}, {"2", "b", "x\0y"s}, {"3", "c", "z"}},
         {ReadBack::TextChanged, 1, "2"}},
        {"a zero byte in the last text",
         {{"1", "a", "x"}, {"2", "b", "y\0"s}},
         {ReadBack::TextChanged, 1, "2"}},
        {"a zero byte in a label",
         {{"1", "a\0b"s, "x"}, {"2", "b", "y"}},
         {ReadBack::LineNotRead, -1, "1"}},
        {"a zero byte in an ID: an entry after it is missed first",
         {{"1", "a", "x"}, {"2\0"s, "b", "y"}, {"3", "c", "z"}},
         {ReadBack::LineNotRead, -1, "3"}},
        {"a repeated ID", {{"1", "a", "x"}, {"1", "b", "y"}}, {ReadBack::LineNotRead, -1, "1"}},
        {"IDs out of order still meet their rows", {{"2", "a", "x"}, {"1", "b", "y"}}, {}},
        {"an ID that is no entry's number",
         {{"1", "a", "x"}, {"02", "b", "y"}},
         {ReadBack::LineNotRead, -1, "02"}},
        {"an ID past the rows",
         {{"1", "a", "x"}, {"3", "b", "y"}},
         {ReadBack::LineNotRead, -1, "3"}},
        {"an ID that reads back as another's",
         {{"1", "a", "x"}, {"1\t2", "b", "y"}},
         {ReadBack::LineNotRead, -1, "1"}},
        {"a TAB in an ID gives another row a text",
         {{"2\ta", "b", "x"}, {"2", "c", "y"}},
         {ReadBack::TextChanged, 1, "2"}},
        {"a CR in an ID cuts the line",
         {{"1", "a", "x"}, {"2\r", "b", "y"}},
         {ReadBack::LineNotRead, -1, "2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TableEntryList list;
        for (std::size_t r = 0; r < c.rows.size(); ++r) {
            const int row = static_cast<int>(r);
            list.InsertRow(c.rows[r][kColumnId], row);
            list.SetCellText(c.rows[r][kColumnLabel], kColumnLabel, row);
            list.SetCellText(c.rows[r][kColumnValue], kColumnValue, row);
        }
        // The reference is held to the expected answer first. If just the second call fails, the
        // difference lies in CheckReadBack.
        ExpectSame(ReadBackOfWholeExport(list), c.want);
        ExpectSame(CheckReadBack(list), c.want);
    }
}

// An open document's rows: its texts through the character table, its labels by hash.
TEST(ReadBack, DocumentRowsAnswerAsTheirWholeExport) {
    test::TempDir dir;
    test::LanguageFixture file;
    file.hashes = {0x11, 0x22, 0x33};
    // Copied once the hashes are set, so the label file has the same three hashes and its names
    // can be matched to the texts.
    test::LanguageFixture labels = file;
    // The separators are looked for in the shown text, not in the file's bytes. The pair 120 and 9
    // turns the "x" of "cxc" into a TAB, so row 2 is reported although its bytes hold none.
    const struct {
        const char* what;
        std::vector<std::string> texts;
        std::vector<std::string> labels;  // none: the hashes
        std::string table;                // pairs of file and shown code
        ReadBackCheck want;
    } cases[] = {
        {"texts with LF, hashes", {"a", "two\nlines", ""}, {}, "", {}},
        {"labels", {"a", "b", "c"}, {"one", "", "three"}, "", {}},
        {"a CR in a text", {"a", "b\rc", "d"}, {}, "", {ReadBack::TextSeparator, 1, "2"}},
        {"a TAB in a label",
         {"a", "b", "c"},
         {"one", "t\tofficial", "x"},
         "",
         {ReadBack::LabelSeparator, 1, "2"}},
        {"a table that shows a byte as a TAB",
         {"a", "b", "cxc"},
         {},
         "120\t9\n",
         {ReadBack::TextSeparator, 2, "3"}},
        {"a table that shows a byte as a CR",
         {"a", "b", "c"},
         {},
         "97\t13\n",
         {ReadBack::TextSeparator, 0, "1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        file.texts = c.texts;
        test::WriteBytes(dir.File("Lang.bin"), file.Build());
        LanguageDocument document;
        ASSERT_EQ(document.Read(dir.File("Lang.bin")), LanguageFileCheck::Accepted);
        std::vector<uint8_t> labelBytes;
        if (!c.labels.empty()) {
            labels.texts = c.labels;
            labelBytes = labels.Build();
        }
        CharTable table;
        const bool hasTable = ParseCharTable(test::Bytes(c.table), table);
        // The table is declared before the rows, so the pointer to it stays valid for as long as
        // they live. Null means the texts are shown without a table.
        DocumentRows rows(document, hasTable ? &table : nullptr, labelBytes);
        if (!labelBytes.empty()) {
            // An empty label counts as named too: "one", "" and "three" give 3.
            ASSERT_EQ(rows.NameLabelsByHash(), 3u);
        }
        ExpectSame(ReadBackOfWholeExport(rows), c.want);
        ExpectSame(CheckReadBack(rows), c.want);
    }
}

}  // namespace
}  // namespace lexinor
