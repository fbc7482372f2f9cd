#include "exchange/find.h"

#include <array>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace lexinor {
namespace {

constexpr std::size_t kQueryLimit = 27;  // the query box is read into 28 bytes

// The process locale's upper case of every byte, taken once per search.
std::array<char, 256> UpperTable() {
    std::array<char, 256> table{};
    for (int c = 0; c < 256; ++c) {
        table[static_cast<std::size_t>(c)] = static_cast<char>(std::toupper(c));
    }
    return table;
}

void UpperCase(const std::array<char, 256>& table, std::string& text) {
    for (char& c : text) {
        c = table[static_cast<unsigned char>(c)];
    }
}

}  // namespace

std::string FindTexts(const EntryList& list, const std::string& recordsFoundText,
                      std::string& query) {
    const std::array<char, 256> upper = UpperTable();
    UpperCase(upper, query);
    std::string hits;
    int count = 0;
    std::string folded;
    for (int row = 0; row < list.GetRowCount(); ++row) {
        const std::string value = list.GetCellText(kColumnValue, row);
        folded = value;
        UpperCase(upper, folded);
        if (std::string_view(folded).find(query) == std::string_view::npos) {
            continue;
        }
        hits += list.GetCellText(kColumnId, row);
        hits += '\t';
        hits += value;
        hits += "\r\n\r\n";
        ++count;
    }
    return recordsFoundText + " " + std::to_string(count) + "\r\n\r\n" + hits;
}

std::string FindButtonResult(const EntryList& list, const std::string& recordsFoundText,
                             const std::string& queryBoxText) {
    if (queryBoxText.empty()) {
        return "Empty text.";
    }
    std::string query = queryBoxText.substr(0, kQueryLimit);
    return FindTexts(list, recordsFoundText, query);
}

}  // namespace lexinor
