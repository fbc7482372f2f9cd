#include "exchange/text_exchange.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/test_files.h"

namespace lexinor {
namespace {

using test::Bytes;

struct ImportCase {
    const char* name;
    std::string text;
    std::vector<TextRow> rows;
};

std::string Text(const char* s, std::size_t n) { return {s, n}; }

// Every corner of the reader in one place; the reason is in each name.
const ImportCase kImportCases[] = {
    {"export_form", "1\t1a2b\tStart\r\n2\t9f3e0c41\tOptions\r\n",
     {{"1", "1a2b", "Start"}, {"2", "9f3e0c41", "Options"}}},
    {"last_line_without_crlf_runs_to_end", "1\ta\tx\r\n2\tb\tlast value",
     {{"1", "a", "x"}, {"2", "b", "last value"}}},
    {"blank_lines_after_last_tab_line_ignored", "1\ta\tx\r\n\r\n\r\n\r\n", {{"1", "a", "x"}}},
    {"blank_line_between_gives_empty_row", "1\ta\tx\r\n\r\n2\tb\ty\r\n",
     {{"1", "a", "x"}, {"", "", ""}, {"2", "b", "y"}}},
    {"two_fields_leave_value_empty", "1\ta\r\n2\tb\ty\r\n", {{"1", "a", ""}, {"2", "b", "y"}}},
    {"fourth_and_later_fields_dropped", "1\ta\tx\tfour\tfive\r\n2\tb\ty\r\n",
     {{"1", "a", "x"}, {"2", "b", "y"}}},
    {"lf_only_lines_give_one_row", "1\ta\tx\n2\tb\ty\n3\tc\tz\n", {{"1", "a", "x\n2"}}},
    {"cr_without_lf_loses_next_byte", "1\ta\tx\r2\tb\ty\r\n", {{"1", "a", "x"}, {"", "b", "y"}}},
    {"lf_inside_value_passes", "1\ta\tline\none\r\n", {{"1", "a", "line\none"}}},
    {"tab_inside_value_splits_it", "1\ta\tleft\tright\r\n", {{"1", "a", "left"}}},
    {"line_without_tab_after_last_tab_not_read", "1\ta\tx\r\nno tab here\r\n", {{"1", "a", "x"}}},
    {"short_lines_read_while_tabs_follow", "1\ta\tx\r\n2\tb\r\nc\td\r\n",
     {{"1", "a", "x"}, {"2", "b", ""}, {"c", "d", ""}}},
    {"field_after_last_tab_then_more_lines", "1\ta\tx\r\n2\tlast\r\nignored\r\n",
     {{"1", "a", "x"}, {"2", "last", ""}}},
    {"empty_file", "", {{"", "", ""}}},
    {"one_byte_file", "7", {{"", "", ""}}},
    {"one_tab_file", "\t", {{"", "", ""}}},
    {"two_bytes_without_separator", "ab", {{"ab", "", ""}}},
    {"crlf_only", "\r\n", {{"", "", ""}}},
    {"zero_byte_ends_text", Text("1\ta\tx\r\n2\tb\0\ty\r\n", 15), {{"1", "a", "x"}, {"2", "b", ""}}},
    // The byte after a CR is skipped even when it is a TAB; no row is started this close to
    // the end, so the last field has nowhere to go.
    {"cr_then_tab_near_end_drops_last_field", "a\r\tb", {{"a", "", ""}}},
    {"trailing_cr_after_tab", "1\t\r", {{"1", "", ""}}},
};

TEST(TextImport, ParsesEveryCornerAsTheEditorAlwaysHas) {
    for (const ImportCase& c : kImportCases) {
        EXPECT_EQ(ParseTextRows(Bytes(c.text)), c.rows) << c.name;
    }
}

TEST(TextImport, FieldsOfAnyLengthAreReadWhole) {
    const std::string longValue(70000, 'q');
    const auto rows = ParseTextRows(Bytes("1\t" + std::string(3000, 'L') + "\t" + longValue + "\r\n"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][1].size(), 3000u);
    EXPECT_EQ(rows[0][2], longValue);
}

}  // namespace
}  // namespace lexinor
