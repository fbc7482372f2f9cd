#pragma once
// Find: every row whose Value contains the query, without regard to letter case in the
// process locale.

#include <string>

#include "editor/entry_list.h"

namespace lexinor {

// The result text for the results box; upper-cases query in place.
[[nodiscard]] std::string FindTexts(const EntryList& list, const std::string& recordsFoundText,
                                    std::string& query);

// What the Find button puts into the results box for the query box's text: "Empty text." for
// an empty query, else the result of FindTexts on its first 27 characters.
[[nodiscard]] std::string FindButtonResult(const EntryList& list,
                                           const std::string& recordsFoundText,
                                           const std::string& queryBoxText);

}  // namespace lexinor
