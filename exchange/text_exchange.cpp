// The text exchange file: writing the list's cells and reading rows back.
#include "exchange/text_exchange.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <string_view>

#include "platform/file_functions.h"

using common::ContentSink;
using common::kMaxWholeFileSize;
using common::ReadWholeFile;
using common::ReplaceFileContents;

namespace lexinor {
namespace {

constexpr uint8_t kTab = 0x09;
constexpr uint8_t kCr = 0x0D;
constexpr uint8_t kLf = 0x0A;

}  // namespace

void WriteListText(const TextRows& list, ContentSink& sink) {
    // Pieces of some whole lines: small enough to stay out of the way, large enough that a
    // piece costs nothing.
    constexpr std::size_t kPiece = std::size_t{1} << 16;
    std::string piece;
    piece.reserve(kPiece * 2);
    std::string scratch;
    const int rows = list.GetRowCount();
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < kColumnCount; ++column) {
            piece += list.CellView(column, row, scratch);
            if (column + 1 < kColumnCount) {
                piece += static_cast<char>(kTab);
            }
        }
        piece += static_cast<char>(kCr);
        piece += static_cast<char>(kLf);
        if (piece.size() >= kPiece) {
            sink.Append(piece);
            piece.clear();
        }
    }
    if (!piece.empty()) {
        sink.Append(piece);
    }
}

std::vector<uint8_t> BuildListText(const TextRows& list) {
    struct VectorSink final : ContentSink {
        std::vector<uint8_t> out;
        bool Append(std::span<const uint8_t> bytes) override {
            out.insert(out.end(), bytes.begin(), bytes.end());
            return true;
        }
    } sink;
    // Sized first: a growing buffer would hold up to three times the text while it copies.
    std::size_t size = 0;
    std::string scratch;
    for (int row = 0; row < list.GetRowCount(); ++row) {
        for (int column = 0; column < kColumnCount; ++column) {
            size += list.CellView(column, row, scratch).size() + 1;
        }
        ++size;
    }
    sink.out.reserve(size);
    WriteListText(list, sink);
    return std::move(sink.out);
}

int WriteListAsText(const TextRows& list, const std::string& path) {
    if (list.GetRowCount() == 0) {
        return -1;
    }
    // A failed export leaves the file it was to replace as it was.
    try {
        const auto result = ReplaceFileContents(path, [&list](ContentSink& sink) {
            WriteListText(list, sink);
            return true;
        });
        return result.ok() ? 0 : -2;
    } catch (const std::exception&) {
        return -2;  // no room for the text
    }
}

namespace {

// The reader. The sink gets AddRow() for every row the file gives (the first one included),
// Field(row, column, text) for every field in the first three columns (a field for a row that
// was never added goes nowhere) and LineEnd(row, crLf) where a CR ends a line.
template <typename Sink>
void ParseText(std::span<const uint8_t> bytes, Sink& sink) {
    const std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const std::string_view text = all.substr(0, all.find('\0'));
    const std::size_t length = text.size();
    constexpr std::size_t kNone = std::string_view::npos;

    sink.AddRow();
    if (length == 1) {
        return;
    }
    std::size_t p = 0;
    std::size_t row = 0;
    std::size_t column = 0;
    // The next TAB and CR at or after p, searched again only once p has passed them, so that
    // a file without CRs (or without TABs) is not scanned once per field.
    std::size_t tabAt = text.find(static_cast<char>(kTab));
    std::size_t crAt = text.find(static_cast<char>(kCr));
    bool more = true;
    while (more) {
        if (tabAt != kNone && tabAt < p) {
            tabAt = text.find(static_cast<char>(kTab), p);
        }
        if (crAt != kNone && crAt < p) {
            crAt = text.find(static_cast<char>(kCr), p);
        }
        const bool endsLine = crAt != kNone && crAt < tabAt;
        const std::size_t end = endsLine ? crAt : std::min(tabAt, length);
        if (column < static_cast<std::size_t>(kColumnCount)) {
            sink.Field(row, column, text.substr(p, end - p));
        }
        ++column;
        if (endsLine) {
            sink.LineEnd(row, end + 1 < length && text[end + 1] == static_cast<char>(kLf));
        }
        p = end + (endsLine ? 2 : 1);
        if (endsLine) {
            ++row;
            if (p + 1 < length && tabAt != kNone) {
                sink.AddRow();
            }
            column = 0;
        }
        more = tabAt != kNone && tabAt + 1 < length;
    }
}

// Whole rows for ForEachTextRow, each handed on once the next one starts or the text ends.
struct VisitSink {
    const std::function<void(const TextRowView&)>& visit;
    TextRowView current;
    std::size_t added = 0;
    bool lastEndWasLoneCr = false;

    void AddRow() {
        Flush();
        current = TextRowView{};
        current.line = ++added;
        current.afterLoneCr = lastEndWasLoneCr;
    }
    void Field(std::size_t row, std::size_t column, std::string_view text) {
        if (row + 1 == added && current.line == added) {
            current.cells[column] = text;
            current.fields = std::max(current.fields, column + 1);
        }
    }
    void LineEnd(std::size_t row, bool crLf) {
        lastEndWasLoneCr = !crLf;
        if (row + 1 == added) {
            current.endsInLoneCr = !crLf;
        }
    }
    void Flush() {
        if (current.line != 0) {
            visit(current);
            current.line = 0;
        }
    }
};

}  // namespace

void ForEachTextRow(std::span<const uint8_t> bytes,
                    const std::function<void(const TextRowView&)>& visit) {
    VisitSink sink{visit, {}, 0, false};
    ParseText(bytes, sink);
    sink.Flush();
}

bool ReadTextFile(const std::string& path, std::vector<uint8_t>& bytes) {
    // A file of 2 GB or more is refused before anything is allocated; one that cannot be read
    // is a failed import, not an empty one.
    return ReadWholeFile(path, kMaxWholeFileSize, bytes).ok();
}

}  // namespace lexinor
