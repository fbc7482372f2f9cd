#pragma once
// Carrying a translation over to a new version of the original file: the result is the
// updated file (its header, uninterpreted bytes, entry order, hashes and trailing data) with
// each entry's text taken from the translation where the translation has that entry (matched
// as MatchEntries does), and the updated file's own text elsewhere. Texts are the files'
// bytes; no character table takes part.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/language_diff.h"
#include "core/language_file.h"

namespace lexinor {

enum class MergeNote {
    New,      // in the updated file only: it keeps the updated file's text
    Review,   // translated, but its original text changed since the old original
    Removed,  // in the translation only: it is not in the result
};

struct MergeRow {
    MergeNote note = MergeNote::New;
    uint32_t indexUpdated = kNoEntry;     // kNoEntry for Removed
    uint32_t indexTranslated = kNoEntry;  // kNoEntry for New
    uint32_t indexBase = kNoEntry;        // the entry in the old original, when there is one
};

struct MergeResult {
    BuildResult built = BuildResult::Built;
    std::vector<uint8_t> image;  // the merged file when built is Built
    uint32_t translated = 0;     // entries whose text came from the translation
    // Of those, the ones whose text there is still the updated file's own: not translated yet.
    uint32_t stillOriginal = 0;
    uint32_t added = 0;
    uint32_t review = 0;
    uint32_t removed = 0;
    // Everything a translator has to look at: new and review entries in the updated file's
    // order, then removed ones in the translation's order.
    std::vector<MergeRow> rows;
};

// The three files must have passed CheckLanguageFile. With a base (the original the
// translation was made from), an entry whose original text differs between base and updated,
// or that the base lacks, is listed for review.
[[nodiscard]] MergeResult MergeTranslation(std::span<const uint8_t> translated,
                                           std::span<const uint8_t> updated,
                                           const std::span<const uint8_t>* base = nullptr);

}  // namespace lexinor
