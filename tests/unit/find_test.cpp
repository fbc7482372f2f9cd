/*
 * Checks the search over an entry list and the report it returns: the heading with the number of
 * matching rows, then the ID and whole value of each such row. ListOf builds the list, Find runs
 * FindTexts on a copy of the query, and FindButtonResult adds the handling of typed input. The
 * last test switches the process locale and sets it back to C.
 */
#include "exchange/find.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "exchange/text_exchange.h"
#include "tests/support/table_entry_list.h"
#include "tests/support/text_file_rows.h"

namespace lexinor {
namespace {

const std::string kFound = "Found:";

// The row count is read before the insertion, so it is the index of the new last row. InsertRow
// brings the ID; the other two cells can be set once the row exists.
TableEntryList ListOf(const std::vector<test::TextRow>& rows) {
    TableEntryList list;
    for (const auto& cells : rows) {
        const int row = list.GetRowCount();
        list.InsertRow(cells[kColumnId], row);
        list.SetCellText(cells[kColumnLabel], kColumnLabel, row);
        list.SetCellText(cells[kColumnValue], kColumnValue, row);
    }
    return list;
}

// The query is taken by value because FindTexts changes the string it gets. Literals can be passed
// this way, and the const case tables stay as they are.
std::string Find(const EntryList& list, std::string query) {
    return FindTexts(list, kFound, query);
}

struct FindCase {
    const char* name;
    std::string query;
    std::string result;
};

TEST(FindTexts, MatchesValuesWithoutRegardToCase) {
    // Row 3 holds "options" three times but counts once, so with row 2 the result is 2. Row 5 has
    // an ID and a label that its own value lacks: "5" must find nothing, and "gaME" just row 1.
    const TableEntryList list = ListOf({{"1", "start", "Start Game"},
                                        {"2", "options", "OPTIONS"},
                                        {"3", "b2", "options, options and options"},
                                        {"4", "x", "Two  spaces"},
                                        {"5", "Game", "Quit"}});
    const FindCase cases[] = {
        {"lower_query_finds_upper_text", "options",
         "Found: 2\r\n\r\n2\tOPTIONS\r\n\r\n3\toptions, options and options\r\n\r\n"},
        {"upper_query_finds_mixed_text", "START GAME", "Found: 1\r\n\r\n1\tStart Game\r\n\r\n"},
        {"several_occurrences_count_once", "and",
         "Found: 1\r\n\r\n3\toptions, options and options\r\n\r\n"},
        {"spaces_are_searched_like_text", "  ", "Found: 1\r\n\r\n4\tTwo  spaces\r\n\r\n"},
        {"id_and_label_are_not_searched", "5", "Found: 0\r\n\r\n"},
        {"label_is_not_searched", "gaME", "Found: 1\r\n\r\n1\tStart Game\r\n\r\n"},
        {"no_hit", "missing", "Found: 0\r\n\r\n"},
    };
    for (const FindCase& c : cases) {
        EXPECT_EQ(Find(list, c.query), c.result) << c.name;
    }
}

TEST(FindTexts, UpperCasesTheQueryInPlaceAndFollowsTheDisplayOrder) {
    TableEntryList list = ListOf({{"1", "a", "alpha"}, {"2", "b", "beta"}, {"3", "c", "gamma"}});
    list.SortByColumn(kColumnId, true, false);
    // FindTexts is called directly here, since Find would hide the change to the query.
    std::string query = "a";
    EXPECT_EQ(FindTexts(list, kFound, query),
              "Found: 3\r\n\r\n3\tgamma\r\n\r\n2\tbeta\r\n\r\n1\talpha\r\n\r\n");
    EXPECT_EQ(query, "A");
    EXPECT_EQ(Find(TableEntryList{}, "x"), "Found: 0\r\n\r\n");
}

TEST(FindTexts, SearchesAndShowsWholeLongTexts) {
    // The match starts after 4000 characters and 1000 more follow it, so a search or a report that
    // stopped early would fail.
    const std::string longText = std::string(4000, '.') + "needle" + std::string(1000, '.');
    const TableEntryList list = ListOf({{"1", "a", longText}});
    EXPECT_EQ(Find(list, "NEEDLE"), "Found: 1\r\n\r\n1\t" + longText + "\r\n\r\n");
}

TEST(FindButton, EmptyQueryAndTheTwentySevenCharacterCut) {
    const TableEntryList list =
        ListOf({{"1", "a", "abcdefghijklmnopqrstuvwxyzA and more"}, {"2", "b", "other"}});
    EXPECT_EQ(FindButtonResult(list, kFound, ""), "Empty text.");
    // 30 characters typed; the last three would match nothing.
    EXPECT_EQ(FindButtonResult(list, kFound, "abcdefghijklmnopqrstuvwxyza###"),
              "Found: 1\r\n\r\n1\tabcdefghijklmnopqrstuvwxyzA and more\r\n\r\n");
    // Here '#' is the 27th character, so it survives the cut and prevents a match.
    EXPECT_EQ(FindButtonResult(list, kFound, "abcdefghijklmnopqrstuvwxyz#"), "Found: 0\r\n\r\n");
}

// Letters beyond ASCII fold by the process locale: under code page 1250 the bytes 0xB9 and
// 0xA5 are one letter in two cases; under the C locale they stay apart.
TEST(FindTexts, FoldsLettersOfTheLocalesCodePage) {
    const TableEntryList list = ListOf({{"1", "a", "\xA5"}});
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    EXPECT_EQ(Find(list, "\xB9"), "Found: 0\r\n\r\n");

#ifdef _WIN32
    const char* polish = std::setlocale(LC_ALL, "Polish_Poland.1250");
#else
    // glibc has this locale only where it was generated (the build does, for one test run).
    const char* polish = std::setlocale(LC_ALL, "pl_PL.CP1250");
#endif
    const bool available = polish != nullptr;
    const std::string result = available ? Find(list, "\xB9") : std::string();
    // The locale belongs to the whole process, and GTEST_SKIP leaves the test at once. The search
    // result is therefore kept and the C locale set again before the skip or the check.
    std::setlocale(LC_ALL, "C");
    if (!available) {
        GTEST_SKIP() << "no code page 1250 locale on this system";
    }
    EXPECT_EQ(result, "Found: 1\r\n\r\n1\t\xA5\r\n\r\n");
}

}  // namespace
}  // namespace lexinor
