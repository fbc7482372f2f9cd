#pragma once
// Outside text as a message quotes it: only a short prefix, so that one long line of a file
// never floods a message or standard error.

#include <cstddef>
#include <string>
#include <string_view>

namespace common {

inline constexpr std::size_t kQuotedLength = 64;

// At most the first kQuotedLength bytes of text, then "..." when it goes on.
[[nodiscard]] std::string Quoted(std::string_view text);

}  // namespace common
