/*
 * Wraps the piecewise PO writer, reader, exporter and import planner so that each runs over one
 * whole buffer in a single call. The locals that receive output live only for that call, and their
 * contents are copied or moved into the result. Reading and exporting hand over their collected
 * output only on success.
 */
#include "tests/support/po_in_memory.h"

#include <utility>

#include "platform/file_functions.h"

namespace lexinor::test {

std::string WritePoFile(const PoHeaderFields& header, std::span<const PoOutMessage> messages) {
    std::size_t size = 0;
    for (const PoOutMessage& m : messages) {
        // Raw text bytes plus 40 for each message: two messages with 10 bytes of text each give
        // 100.
        size += 40 + m.comment.size() + m.context.size() + m.source.size() + m.translation.size();
    }
    PoWriter writer(header, size);
    for (const PoOutMessage& m : messages) {
        writer.Add(m);
    }
    return std::string(writer.Pending());
}

PoFileRead ReadPoFile(std::span<const uint8_t> bytes) {
    std::vector<PoMessage> messages;
    PoPieceReader reader([&messages](const PoMessage& m) { messages.push_back(m); });
    reader.Add(bytes);
    PoFileRead read{reader.Finish(), {}};
    // Messages that arrived before a refusal are dropped, so a failed read has none.
    if (read.ok) {
        read.messages = std::move(messages);
    }
    return read;
}

PoExportBuilt BuildPoExport(const TextRows& list, const PoExportRequest& request) {
    struct StringSink final : common::ContentSink {
        std::string out;
        bool Append(std::span<const uint8_t> bytes) override {
            out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            return true;
        }
        void ExpectSize(uint64_t total) override {
            // Reserving more than max_size would throw, so such a total is ignored and the string
            // grows as bytes arrive.
            if (total <= out.max_size()) {
                out.reserve(static_cast<std::size_t>(total));
            }
        }
        using ContentSink::Append;
    } sink;
    PoExportBuilt built{WritePoExport(list, request, sink), {}};
    if (built.ok) {
        built.po = std::move(sink.out);
    }
    return built;
}

PoImportPlan PlanPoImport(const TextRows& list, std::span<const uint8_t> bytes,
                          const PoImportRequest& request) {
    PoImportPlanner planner(list, request, bytes.size());
    planner.Add(bytes);
    return planner.Finish();
}

}  // namespace lexinor::test
