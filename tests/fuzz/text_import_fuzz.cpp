// Text import parser on any bytes: it never fails to give a row, and the rows, once cleared of the bytes the format cannot carry, export and read
// back unchanged. The import by ID keeps one row per entry with its own ID cell, gives each
// entry at most one text, and changes nothing when the same file is imported again.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "exchange/text_exchange.h"
#include "exchange/text_import.h"
#include "tests/support/table_entry_list.h"
#include "tests/support/text_file_rows.h"

namespace {

std::vector<uint8_t> Export(const std::vector<lexinor::test::TextRow>& rows) {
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

// A document of twelve entries, shown in an order of its own, as after a sort.
void CheckImportById(std::span<const uint8_t> bytes) {
    constexpr int kEntries = 12;
    lexinor::TableEntryList list;
    for (int r = 0; r < kEntries; ++r) {
        list.InsertRow(std::to_string((r * 5) % kEntries + 1), r);
        list.SetCellText("text", lexinor::kColumnValue, r);
    }
    const lexinor::ImportPlan plan = lexinor::PlanTextImport(list, bytes);
    if (plan.Refused()) {
        if (!plan.changes.empty() || plan.rowsUsed != 0) {
            std::abort();
        }
        return;
    }
    std::vector<bool> seen(kEntries, false);
    for (const auto& change : plan.changes) {
        if (change.row < 0 || change.row >= kEntries ||
            seen[static_cast<std::size_t>(change.row)]) {
            std::abort();
        }
        seen[static_cast<std::size_t>(change.row)] = true;
    }
    if (plan.rowsUsed > kEntries || plan.changes.size() > plan.rowsUsed ||
        plan.entriesWithoutRow != kEntries - plan.rowsUsed) {
        std::abort();
    }
    lexinor::ApplyTextImport(list, plan);
    if (list.GetRowCount() != kEntries) {
        std::abort();
    }
    for (int r = 0; r < kEntries; ++r) {
        if (list.GetCellText(lexinor::kColumnId, r) != std::to_string((r * 5) % kEntries + 1)) {
            std::abort();
        }
    }
    if (!lexinor::PlanTextImport(list, bytes).changes.empty()) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    auto rows = lexinor::test::ParseTextRows(bytes);
    if (rows.empty()) {
        std::abort();
    }
    for (auto& cells : rows) {
        for (auto& cell : cells) {
            std::erase_if(cell, [](char c) { return c == '\t' || c == '\r' || c == '\0'; });
        }
    }
    if (lexinor::test::ParseTextRows(Export(rows)) != rows) {
        std::abort();
    }
    CheckImportById(bytes);
    return 0;
}
