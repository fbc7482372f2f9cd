#pragma once
// Texts in output that scripts parse (--tsv, --dry-run; both command-line tools): TAB, CR and LF inside a text are
// shown as \t, \r and \n, and a backslash as \\, so that every record is one line of
// TAB-separated fields and reads back unambiguously.

#include <string>
#include <string_view>

namespace common::cli {

[[nodiscard]] std::string EscapeTsvField(std::string_view text);

}  // namespace common::cli
