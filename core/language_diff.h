#pragma once
// Two language files compared entry by entry. An entry is known by its hash; a hash that
// occurs several times in a file is told apart by its occurrence, so the k-th entry with a
// hash in one file meets the k-th entry with that hash in the other, wherever they stand.
// Texts are compared as the files' bytes.

#include <cstdint>
#include <optional>
#include <vector>

#include "core/language_file.h"

namespace lexinor {

inline constexpr uint32_t kNoEntry = UINT32_MAX;

// For each entry of one file, the index of its counterpart in the other, or kNoEntry.
struct EntryMatch {
    std::vector<uint32_t> bOfA;  // one per entry of A
    std::vector<uint32_t> aOfB;  // one per entry of B
};

[[nodiscard]] EntryMatch MatchEntries(const LanguageFileView& a, const LanguageFileView& b);

// For each entry, how many entries before it have the same hash (0 for the first).
[[nodiscard]] std::vector<uint32_t> OccurrencesOf(const LanguageFileView& file);

enum class DiffKind { Added, Removed, Changed };

struct DiffRow {
    DiffKind kind = DiffKind::Changed;
    uint32_t indexA = kNoEntry;  // kNoEntry for Added
    uint32_t indexB = kNoEntry;  // kNoEntry for Removed
};

struct LanguageDiff {
    uint32_t added = 0;
    uint32_t removed = 0;
    uint32_t changed = 0;
    uint32_t unchanged = 0;
    // Added and changed entries in B's order, then removed ones in A's order.
    std::vector<DiffRow> rows;
    [[nodiscard]] bool Same() const { return rows.empty(); }
};

[[nodiscard]] LanguageDiff DiffLanguageFiles(const LanguageFileView& a, const LanguageFileView& b);

}  // namespace lexinor
