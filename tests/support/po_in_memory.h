#pragma once
// PO files whole in memory for the tests and benchmarks, over the same writer, reader, export
// and import planner the programs use a piece at a time.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/text_rows.h"
#include "exchange/po_exchange.h"
#include "exchange/po_file.h"

namespace lexinor::test {

// The header, then the messages in their order.
[[nodiscard]] std::string WritePoFile(const PoHeaderFields& header,
                                      std::span<const PoOutMessage> messages);

// What the reader gives for these bytes in one piece, with every message it handed on.
struct PoFileRead : PoReadResult {
    std::vector<PoMessage> messages;
};
[[nodiscard]] PoFileRead ReadPoFile(std::span<const uint8_t> bytes);

// The export whole in po, when ok.
struct PoExportBuilt : PoExportResult {
    std::string po;
};
[[nodiscard]] PoExportBuilt BuildPoExport(const TextRows& list, const PoExportRequest& request);

// The import's plan for a file of these bytes, given in one piece.
[[nodiscard]] PoImportPlan PlanPoImport(const TextRows& list, std::span<const uint8_t> bytes,
                                        const PoImportRequest& request);

}  // namespace lexinor::test
