// The nearest command name that a usage error suggests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/cli_common/command_line.h"

namespace common::cli {
namespace {

TEST(NearestName, SuggestsOnlyANameAFewEditsAway) {
    const std::vector<std::string> names = {"install", "check",  "restore", "list",
                                            "extract", "expand", "info",    "set"};
    const struct {
        const char* given;
        const char* nearest;
    } cases[] = {
        {"instal", "install"},    // a letter dropped
        {"installl", "install"},  // one added
        {"chekc", "check"},       // neighbours swapped: one edit
        {"inof", "info"},
        {"INFO", "info"},  // letter case aside
        {"lst", "list"},
        {"expnd", "expand"},  // nearer than extract
        {"extarct", "extract"},
        {"sat", "set"},
        {"se", "set"},
        {"ls", ""},  // two edits from a four-letter name is too far
        {"xt", ""},
        {"frobnicate", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NearestName(c.given, names), c.nearest) << c.given;
    }
    // A tie goes to the name listed first.
    EXPECT_EQ(NearestName("bat", {"cat", "hat"}), "cat");
    EXPECT_EQ(NearestName("bat", {"hat", "cat"}), "hat");
}

}  // namespace
}  // namespace common::cli
