/*
 * Copies argv's first argc strings unchanged; argc must not be negative.
 */
#include "platform/arguments.h"

namespace common {

std::vector<std::string> ArgumentsInUtf8(int argc, const char* const* argv) {
    return std::vector<std::string>(argv, argv + argc);
}

}  // namespace common
