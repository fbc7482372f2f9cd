// Text import parser on any bytes: it never fails to give a row, the list import gives the
// same rows, and the rows, once cleared of the bytes the format cannot carry, export and read
// back unchanged.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "exchange/text_exchange.h"
#include "headless/table_entry_list.h"

namespace {

std::vector<uint8_t> Export(const std::vector<lexinor::TextRow>& rows) {
    std::vector<uint8_t> out;
    for (const auto& cells : rows) {
        for (std::size_t c = 0; c < cells.size(); ++c) {
            out.insert(out.end(), cells[c].begin(), cells[c].end());
            out.push_back(c + 1 < cells.size() ? '\t' : '\r');
        }
        out.push_back('\n');
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    auto rows = lexinor::ParseTextRows(bytes);
    if (rows.empty()) {
        std::abort();
    }
    lexinor::TableEntryList list;
    lexinor::ReadListFromBytes(list, bytes);
    if (list.Rows().size() != rows.size()) {
        std::abort();
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (list.Rows()[r].cells != rows[r]) {
            std::abort();
        }
    }
    for (auto& cells : rows) {
        for (auto& cell : cells) {
            std::erase_if(cell, [](char c) { return c == '\t' || c == '\r' || c == '\0'; });
        }
    }
    if (lexinor::ParseTextRows(Export(rows)) != rows) {
        std::abort();
    }
    return 0;
}
