// The program's arguments in UTF-8: paired with argv one for one, or not given at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/arguments.h"

using common::ArgumentsInUtf8;
using common::PairArguments;

namespace lexinor {
namespace {

using Texts = std::vector<std::string>;

TEST(Arguments, WideFormsArePairedOnlyWhereTheyLineUpWithArgv) {
    const char* const argv[] = {"C:\\lexinor-cli.exe", "set", "d?wi?k"};
    const Texts utf8 = {"lexinor-cli", "set", "d\xC5\xBAwi\xC4\x99k"};
    const struct {
        const char* why;
        Texts ansi;
        Texts expected;
    } cases[] = {
        {"every ANSI form is argv's",
         {"lexinor-cli", "set", "d?wi?k"},
         {"C:\\lexinor-cli.exe", "set", "d\xC5\xBAwi\xC4\x99k"}},
        {"split into another count", {"lexinor-cli", "set"}, {}},
        {"split elsewhere", {"lexinor-cli", "set d?wi?k", ""}, {}},
        {"another argument", {"lexinor-cli", "set", "dzwiek"}, {}},
    };
    for (const auto& c : cases) {
        const Texts utf8Forms(utf8.begin(), utf8.begin() + static_cast<long>(c.ansi.size()));
        EXPECT_EQ(PairArguments(3, argv, c.ansi, utf8Forms), c.expected) << c.why;
    }
}

TEST(Arguments, OwnArgumentsLineUp) {
#ifdef _WIN32
    // This process's own command line, as the C runtime split it: ASCII, so both forms agree.
    std::vector<const char*> argv;
    for (int k = 0; k < __argc; ++k) {
        argv.push_back(__argv[k]);
    }
    const Texts own = ArgumentsInUtf8(__argc, argv.data());
    EXPECT_EQ(own, Texts(argv.begin(), argv.end()));
    // An argv that is not this command line's is never paired with it.
    argv.push_back("extra");
    EXPECT_EQ(ArgumentsInUtf8(__argc + 1, argv.data()), Texts{});
#else
    // A terminal's bytes are the arguments, whatever they are.
    const char* const argv[] = {"lexinor-cli", "d\xC5\xBA", "\xFF"};
    EXPECT_EQ(ArgumentsInUtf8(3, argv), (Texts{"lexinor-cli", "d\xC5\xBA", "\xFF"}));
#endif
}

}  // namespace
}  // namespace lexinor
