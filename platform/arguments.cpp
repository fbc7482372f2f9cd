/*
 * Yields the UTF-8 arguments only if the counts agree and each ANSI form after the first equals
 * argv's.
 */
#include "platform/arguments.h"

namespace common {

std::vector<std::string> PairArguments(int argc, const char* const* argv,
                                       const std::vector<std::string>& ansi,
                                       std::vector<std::string> utf8) {
    const auto count = static_cast<std::size_t>(argc > 0 ? argc : 0);
    if (ansi.size() != count || utf8.size() != count) {
        return {};
    }
    // Starts at 1 because argv[0] is never compared, only copied over below.
    for (std::size_t k = 1; k < count; ++k) {
        if (ansi[k] != argv[k]) {
            return {};
        }
    }
    if (count > 0) {
        utf8[0] = argv[0];
    }
    return utf8;
}

}  // namespace common
