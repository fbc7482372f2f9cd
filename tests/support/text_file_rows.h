#pragma once
// The rows of a text exchange file as the import reads them, whole, for the tests.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/text_rows.h"
#include "exchange/text_exchange.h"

namespace lexinor::test {

// The cells of one row: ID, Label, Value.
using TextRow = std::array<std::string, kColumnCount>;

// Every row a file of these bytes gives, in order; never fewer than one.
inline std::vector<TextRow> ParseTextRows(std::span<const uint8_t> bytes) {
    std::vector<TextRow> rows;
    ForEachTextRow(bytes, [&rows](const TextRowView& row) {
        TextRow& cells = rows.emplace_back();
        for (std::size_t c = 0; c < cells.size(); ++c) {
            cells[c] = std::string(row.cells[c]);
        }
    });
    return rows;
}

}  // namespace lexinor::test
