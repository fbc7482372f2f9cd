/*
 * Pairs the updated file's entries with those of the translation and, when given, of the base, and
 * derives from these index tables the counts, the rows to look at and the merged image. The image
 * is built last from the same match table as the counts, so an entry counted as translated is also
 * one whose text comes from the translation.
 */
#include "core/language_merge.h"

#include <string>

namespace lexinor {

MergeResult MergeTranslation(std::span<const uint8_t> translated, std::span<const uint8_t> updated,
                             const std::span<const uint8_t>* base) {
    const LanguageFileView t(translated);
    const LanguageFileView u(updated);
    const EntryMatch match = MatchEntries(t, u);
    std::vector<uint32_t> baseOfU;
    std::optional<LanguageFileView> b;
    if (base) {
        b.emplace(*base);
        // Indexed by updated entry; without a base the vector stays empty, so every use tests b
        // first.
        baseOfU = MatchEntries(*b, u).aOfB;
    }

    MergeResult result;
    for (uint32_t j = 0; j < u.EntryCount(); ++j) {
        const uint32_t i = match.aOfB[j];
        if (i == kNoEntry) {
            ++result.added;
            result.rows.push_back({MergeNote::New, j, kNoEntry, b ? baseOfU[j] : kNoEntry});
            continue;
        }
        ++result.translated;
        if (t.Text(i) == u.Text(j)) {
            ++result.stillOriginal;
        }
        // The kNoEntry test comes first because such an index names no base entry whose text could
        // be read.
        if (b && (baseOfU[j] == kNoEntry || b->Text(baseOfU[j]) != u.Text(j))) {
            ++result.review;
            result.rows.push_back({MergeNote::Review, j, i, baseOfU[j]});
        }
    }
    for (uint32_t i = 0; i < t.EntryCount(); ++i) {
        if (match.bOfA[i] == kNoEntry) {
            ++result.removed;
            result.rows.push_back({MergeNote::Removed, kNoEntry, i, kNoEntry});
        }
    }

    // BuildLanguageImageOf would answer NoEntries for the empty pool; returning here leaves built
    // at its default, Built.
    if (u.EntryCount() == 0) {
        // Nothing to rebuild: the updated file is the result as it stands.
        result.image.assign(updated.begin(), updated.end());
        return result;
    }
    // Each entry's text is taken from its file as the image is built, not copied out first.
    const EntryTextSource textOf = [&](uint32_t j, std::string& text) {
        const uint32_t i = j < match.aOfB.size() ? match.aOfB[j] : kNoEntry;
        text = i == kNoEntry ? u.Text(j) : t.Text(i);
    };
    result.built = BuildLanguageImageOf(updated, textOf, result.image);
    return result;
}

}  // namespace lexinor
