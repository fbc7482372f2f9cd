/*
 * Searches the Value column by folding query and cells to upper case byte by byte, then looking
 * for the query as a substring. The button's entry point checks and shortens the query, the next
 * step collects matching row numbers, and the result text is built from those rows' unfolded
 * cells.
 */
#include "exchange/find.h"

#include <array>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace lexinor {
namespace {

// The process locale's upper case of every byte, taken once per search.
std::array<char, 256> UpperTable() {
    std::array<char, 256> table{};
    for (int c = 0; c < 256; ++c) {
        // Running over 0 to 255 keeps the argument in the range toupper accepts.
        table[static_cast<std::size_t>(c)] = static_cast<char>(std::toupper(c));
    }
    return table;
}

void UpperCase(const std::array<char, 256>& table, std::string& text) {
    for (char& c : text) {
        // Where char is signed, byte 0xE4 is -28 and would index outside the table without the
        // cast.
        c = table[static_cast<unsigned char>(c)];
    }
}

}  // namespace

std::vector<int> FindMatchingRows(const TextRows& list, std::string query) {
    const std::array<char, 256> upper = UpperTable();
    UpperCase(upper, query);
    std::vector<int> rows;
    std::string folded;
    std::string scratch;
    for (int row = 0; row < list.GetRowCount(); ++row) {
        // Folding works on this copy, whose storage is reused from row to row.
        folded = list.CellView(kColumnValue, row, scratch);
        UpperCase(upper, folded);
        if (std::string_view(folded).find(query) != std::string_view::npos) {
            rows.push_back(row);
        }
    }
    return rows;
}

std::string FindTexts(const TextRows& list, const std::string& recordsFoundText,
                      std::string& query) {
    // Serves the caller's string; FindMatchingRows folds its own copy.
    UpperCase(UpperTable(), query);
    const std::vector<int> rows = FindMatchingRows(list, query);
    std::string hits;
    for (const int row : rows) {
        hits += list.GetCellText(kColumnId, row);
        hits += '\t';
        hits += list.GetCellText(kColumnValue, row);
        hits += "\r\n\r\n";
    }
    // The count is written even without hits, as 0.
    return recordsFoundText + " " + std::to_string(rows.size()) + "\r\n\r\n" + hits;
}

std::string FindButtonResult(const TextRows& list, const std::string& recordsFoundText,
                             const std::string& queryBoxText) {
    if (queryBoxText.empty()) {
        return "Empty text.";
    }
    // A copy, so the upper-casing in FindTexts does not reach queryBoxText; 30 characters are cut
    // to 27.
    std::string query = queryBoxText.substr(0, kFindQueryLimit);
    return FindTexts(list, recordsFoundText, query);
}

}  // namespace lexinor
