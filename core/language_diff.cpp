#include "core/language_diff.h"

#include <unordered_map>

namespace lexinor {
namespace {

// Entries with the same hash chained in file order: first[hash], then next[i].
struct HashChains {
    std::unordered_map<uint32_t, uint32_t> first;
    std::vector<uint32_t> next;
};

HashChains ChainsOf(const LanguageFileView& file) {
    const uint32_t count = file.EntryCount();
    HashChains chains;
    chains.first.reserve(count);
    chains.next.assign(count, kNoEntry);
    std::unordered_map<uint32_t, uint32_t> last;
    last.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t hash = file.Entry(i).hash;
        const auto [at, inserted] = last.try_emplace(hash, i);
        if (inserted) {
            chains.first.emplace(hash, i);
        } else {
            chains.next[at->second] = i;
            at->second = i;
        }
    }
    return chains;
}

}  // namespace

std::vector<uint32_t> OccurrencesOf(const LanguageFileView& file) {
    const uint32_t count = file.EntryCount();
    std::vector<uint32_t> occurrences(count);
    std::unordered_map<uint32_t, uint32_t> seen;
    seen.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        occurrences[i] = seen[file.Entry(i).hash]++;
    }
    return occurrences;
}

EntryMatch MatchEntries(const LanguageFileView& a, const LanguageFileView& b) {
    EntryMatch match;
    match.bOfA.assign(a.EntryCount(), kNoEntry);
    match.aOfB.assign(b.EntryCount(), kNoEntry);
    HashChains chains = ChainsOf(a);
    // Walking B in order, each hash's chain in A is used up one entry at a time.
    for (uint32_t j = 0; j < b.EntryCount(); ++j) {
        const auto at = chains.first.find(b.Entry(j).hash);
        if (at == chains.first.end() || at->second == kNoEntry) {
            continue;
        }
        const uint32_t i = at->second;
        at->second = chains.next[i];
        match.aOfB[j] = i;
        match.bOfA[i] = j;
    }
    return match;
}

LanguageDiff DiffLanguageFiles(const LanguageFileView& a, const LanguageFileView& b) {
    const EntryMatch match = MatchEntries(a, b);
    LanguageDiff diff;
    for (uint32_t j = 0; j < b.EntryCount(); ++j) {
        const uint32_t i = match.aOfB[j];
        if (i == kNoEntry) {
            ++diff.added;
            diff.rows.push_back({DiffKind::Added, kNoEntry, j});
        } else if (a.Text(i) != b.Text(j)) {
            ++diff.changed;
            diff.rows.push_back({DiffKind::Changed, i, j});
        } else {
            ++diff.unchanged;
        }
    }
    for (uint32_t i = 0; i < a.EntryCount(); ++i) {
        if (match.bOfA[i] == kNoEntry) {
            ++diff.removed;
            diff.rows.push_back({DiffKind::Removed, i, kNoEntry});
        }
    }
    return diff;
}

}  // namespace lexinor
