/*
 * Escapes the characters that would break a TAB-separated line, in one pass that copies other
 * bytes as they are.
 */
#include "tools/cli_common/tsv_escape.h"

namespace common::cli {

std::string EscapeTsvField(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            // Without this, a literal backslash followed by t would read back as a TAB.
            case '\\':
                out += "\\\\";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace common::cli
