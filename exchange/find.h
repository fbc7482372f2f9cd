#pragma once
// Find: every row whose Value contains the query, without regard to letter case in the
// process locale.

#include <cstddef>
#include <string>
#include <vector>

#include "core/text_rows.h"

namespace lexinor {

// The query box is read into 28 bytes: the Find button looks for at most this many characters.
inline constexpr std::size_t kFindQueryLimit = 27;

// The rows whose Value contains query without regard to letter case, in list order.
[[nodiscard]] std::vector<int> FindMatchingRows(const TextRows& list, std::string query);

// The result text for the results box; upper-cases query in place.
[[nodiscard]] std::string FindTexts(const TextRows& list, const std::string& recordsFoundText,
                                    std::string& query);

// What the Find button puts into the results box for the query box's text: "Empty text." for
// an empty query, else the result of FindTexts on its first 27 characters.
[[nodiscard]] std::string FindButtonResult(const TextRows& list,
                                           const std::string& recordsFoundText,
                                           const std::string& queryBoxText);

}  // namespace lexinor
