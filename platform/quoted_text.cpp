/*
 * Shortens by bytes: 64 pass unchanged, 65 come back as 67 with the dots.
 */
#include "platform/quoted_text.h"

namespace common {

std::string Quoted(std::string_view text) {
    return text.size() <= kQuotedLength ? std::string(text)
                                        : std::string(text.substr(0, kQuotedLength)) + "...";
}

}  // namespace common
