#include "core/language_diff.h"

#include <algorithm>

namespace lexinor {
namespace {

// Every entry as its hash above its index, sorted: by hash, and in file order within a hash.
// A sorted array of 8 bytes per entry, where maps of hashes took some 40 bytes per entry each.
std::vector<uint64_t> ByHash(const LanguageFileView& file) {
    const uint32_t count = file.EntryCount();
    std::vector<uint64_t> keys(count);
    for (uint32_t i = 0; i < count; ++i) {
        keys[i] = uint64_t{file.Entry(i).hash} << 32 | i;
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

uint32_t HashOf(uint64_t key) {
    return static_cast<uint32_t>(key >> 32);
}
uint32_t IndexOf(uint64_t key) {
    return static_cast<uint32_t>(key);
}

}  // namespace

std::vector<uint32_t> OccurrencesOf(const LanguageFileView& file) {
    const std::vector<uint64_t> keys = ByHash(file);
    std::vector<uint32_t> occurrences(keys.size());
    for (std::size_t k = 0; k < keys.size(); ++k) {
        const bool sameHash = k > 0 && HashOf(keys[k - 1]) == HashOf(keys[k]);
        occurrences[IndexOf(keys[k])] = sameHash ? occurrences[IndexOf(keys[k - 1])] + 1 : 0;
    }
    return occurrences;
}

EntryMatch MatchEntries(const LanguageFileView& a, const LanguageFileView& b) {
    EntryMatch match;
    match.bOfA.assign(a.EntryCount(), kNoEntry);
    match.aOfB.assign(b.EntryCount(), kNoEntry);
    const std::vector<uint64_t> inA = ByHash(a);
    const std::vector<uint64_t> inB = ByHash(b);
    // Both in hash order, file order within a hash: the k-th entry with a hash in A meets the
    // k-th with that hash in B.
    std::size_t x = 0;
    std::size_t y = 0;
    while (x < inA.size() && y < inB.size()) {
        const uint32_t hashA = HashOf(inA[x]);
        const uint32_t hashB = HashOf(inB[y]);
        if (hashA < hashB) {
            ++x;
        } else if (hashB < hashA) {
            ++y;
        } else {
            match.bOfA[IndexOf(inA[x])] = IndexOf(inB[y]);
            match.aOfB[IndexOf(inB[y])] = IndexOf(inA[x]);
            ++x;
            ++y;
        }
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
