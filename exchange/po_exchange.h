#pragma once
// The entry list to and from a gettext PO file. A message per row: msgctxt the row's Label
// cell (the label name, or the hash as the list shows it) made unique, msgid the source text,
// msgstr the row's text, and an extracted comment with the row's ID. Texts are the list's
// (the character table already applied), converted between the code page and UTF-8.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/text_rows.h"
#include "exchange/po_file.h"
#include "platform/code_page.h"
#include "platform/file_functions.h"

namespace lexinor {

// The msgctxt of every row, in row order.
[[nodiscard]] NameList PoContextsOf(const TextRows& list);

struct PoExportRequest {
    bool pot = false;  // every msgstr empty
    unsigned codePage = common::kDefaultCodePage;
    PoHeaderFields header;
    // One per row: the source text, or nullopt where the original has no such entry (the
    // msgid is then empty). Without sources, each row's own text is its source. The texts are
    // views: the caller keeps them until the export is written.
    const std::vector<std::optional<std::string_view>>* sources = nullptr;
    // With sources: a text that is its source unchanged gets an empty msgstr, so that
    // translators' tools count it as not translated yet (an import leaves it as it is).
    bool emptyWhereSource = false;
    // When not empty, each message's "#:" reference is this name and the row's ID.
    std::string referenceFile;
};

struct PoExportResult {
    bool ok = true;
    // When not ok: the row whose text the code page cannot give in UTF-8, and which text.
    int failedRow = -1;
    bool failedInSource = false;
    common::ConvertResult conversion;
    // Rows that gettext's tools will refuse: source and text differ in a leading or trailing
    // line feed.
    std::vector<int> lineFeedMismatches;
};

// Hands the file to sink a block of messages at a time. When a text is refused part way, what
// came before has reached the sink: a caller that must write nothing then drops it.
PoExportResult WritePoExport(const TextRows& list, const PoExportRequest& request,
                             common::ContentSink& sink);

struct PoImportRequest {
    bool useFuzzy = false;  // fuzzy messages are skipped otherwise
    unsigned codePage = common::kDefaultCodePage;
};

enum class PoUnused {
    None,
    NoContext,       // a message without msgctxt
    UnknownContext,  // its msgctxt names no entry
    Duplicate,       // a second message for an entry
};

struct PoTextChange {
    int row = 0;
    // Where the row's new text ends in PoImportPlan::texts; it begins where the one before ends.
    std::size_t end = 0;
};

struct PoImportPlan {
    // False when the file cannot be read as PO or a text cannot be converted; nothing applies.
    bool ok = true;
    std::size_t errorLine = 0;
    std::string error;

    // The rows whose text changes, in the order of their messages, and their new texts (in
    // the code page) one after another: one buffer, not a string per change.
    std::vector<PoTextChange> changes;
    std::string texts;
    std::size_t messagesUsed = 0;  // messages that met an entry
    std::size_t fuzzySkipped = 0;  // of those, fuzzy ones left out
    std::size_t emptyKept = 0;     // of those, with an empty msgstr: the entry keeps its text
    std::size_t messagesNotUsed = 0;
    std::size_t entriesWithoutMessage = 0;
    // The first message not used and the first row without a message, for strict callers.
    PoUnused firstUnused = PoUnused::None;
    std::size_t firstUnusedLine = 0;
    std::string firstUnusedContext;
    std::size_t firstUnusedFirstLine = 0;  // Duplicate: the line of the entry's first message
    int firstRowWithoutMessage = -1;

    [[nodiscard]] std::string_view TextOf(std::size_t change) const {
        const std::size_t begin = change == 0 ? 0 : changes[change - 1].end;
        return std::string_view(texts).substr(begin, changes[change].end - begin);
    }
};

// Matches the messages of a PO file to the list's rows and changes nothing. The file is read
// in pieces of any size and never held whole: Add the pieces in order, then Finish once. The
// list must not change meanwhile.
class PoImportPlanner {
public:
    // expectedBytes: about how long the file is (0 when not known), so that the texts taken
    // need not grow.
    PoImportPlanner(const TextRows& list, const PoImportRequest& request,
                    std::size_t expectedBytes);
    PoImportPlanner(const PoImportPlanner&) = delete;
    PoImportPlanner& operator=(const PoImportPlanner&) = delete;
    ~PoImportPlanner();

    void Add(std::span<const uint8_t> piece);
    [[nodiscard]] PoImportPlan Finish();

private:
    class Work;
    std::unique_ptr<Work> work_;
};

// Sets the planned texts, with the list's redrawing off meanwhile. The plan is used up: its
// changes go as soon as the cells to set are built from them, before the list takes them.
void ApplyPoImport(TextRows& list, PoImportPlan plan);

}  // namespace lexinor
