// One table of private-profile cases for whichever implementation the build links: the
// portable reader and writer natively, the system's functions in the Windows build (run
// under Wine). Where the two may lay out a rewritten file differently (blank lines, line
// breaks, blanks around '='), a case compares lines rather than bytes.
// Under Wine the temporary folder is a drive path (C:\users\...\Temp\), which the system's
// functions take as it is; a bare file name would send them to the Windows folder instead.
#include "editor/ini_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/unit/test_files.h"

using common::GetExeDirectory;
using common::ReadProfileString;
using common::ReplaceStep;
using common::WriteProfileString;

namespace lexinor {
namespace {

using test::TempDir;

// The repeating alphabet makes a cut at the wrong place visible: the first 255 characters end in
// 'u' (254 % 26 = 20). It must stay above kReadCases, whose entries use it while they are being
// initialized; within one file that happens in order of definition.
const std::string kLong300 = [] {
    std::string s;
    for (int i = 0; i < 300; ++i) {
        s += static_cast<char>('a' + i % 26);
    }
    return s;
}();

// One call of ReadProfileString and its result. A missing file and an empty one are separate
// cases, so content is nullopt for the first and "" for the second.
struct ReadCase {
    const char* reason;
    std::optional<std::string> content;  // nullopt: no file
    const char* section;
    const char* key;
    std::string fallback;
    std::string expected;
};

// "FB" stands in none of the files, so getting it back means that no value was found, while an
// expected "" means that the key was found with an empty value. The long cases fix the order of
// steps: blanks and quotes go first, then the cut to 255. With 250 letters, blanks and a final x,
// trimming removes nothing because of the x, and the cut then leaves 250 letters and 5 blanks. A
// fallback loses its trailing blanks but keeps the leading ones.
const ReadCase kReadCases[] = {
    {"exact names", "[ENG]\r\nReady=Ready\r\n", "ENG", "Ready", "FB", "Ready"},
    {"lower-case section name selects the upper-case section", "[ENG]\r\nReady=v\r\n", "eng",
     "Ready", "FB", "v"},
    {"key names match without regard to case", "[eng]\r\nready=v\r\n", "ENG", "READY", "FB", "v"},
    {"missing file", std::nullopt, "ENG", "Ready", "FB", "FB"},
    {"empty file", "", "ENG", "Ready", "FB", "FB"},
    {"missing section", "[ENG]\r\nReady=v\r\n", "POL", "Ready", "FB", "FB"},
    {"missing key", "[ENG]\r\nReady=v\r\n", "ENG", "Apply", "FB", "FB"},
    {"key of another section", "[ENG]\r\nA=1\r\n[POL]\r\nReady=v\r\n", "ENG", "Ready", "FB", "FB"},
    {"key before any section", "Ready=v\r\n[ENG]\r\n", "ENG", "Ready", "FB", "FB"},
    {"blanks around key and value go", "[ENG]\r\n  Ready  =   v w   \r\n", "ENG", "Ready", "FB",
     "v w"},
    {"tabs are blanks", "[ENG]\r\n\tReady\t=\tv w\t\r\n", "ENG", "Ready", "FB", "v w"},
    {"double quotes go, blanks inside stay", "[ENG]\r\nReady=\"  v w  \"\r\n", "ENG", "Ready", "FB",
     "  v w  "},
    {"quotes after trimming", "[ENG]\r\nReady=  \"  v w  \"  \r\n", "ENG", "Ready", "FB",
     "  v w  "},
    {"single quotes go too", "[ENG]\r\nReady='  v '\r\n", "ENG", "Ready", "FB", "  v "},
    {"an unbalanced quote stays", "[ENG]\r\nReady=\"abc\r\n", "ENG", "Ready", "FB", "\"abc"},
    {"different quotes stay", "[ENG]\r\nReady=\"abc'\r\n", "ENG", "Ready", "FB", "\"abc'"},
    {"only the outer pair goes", "[ENG]\r\nReady=\"a\" \"b\"\r\n", "ENG", "Ready", "FB", "a\" \"b"},
    {"a lone quote stays", "[ENG]\r\nReady=\"\r\n", "ENG", "Ready", "FB", "\""},
    {"empty quotes give the empty text", "[ENG]\r\nReady=\"\"\r\n", "ENG", "Ready", "FB", ""},
    {"an empty value is no fallback", "[ENG]\r\nReady=\r\n", "ENG", "Ready", "FB", ""},
    {"no escapes, '=' and ';' in a value", "[ENG]\r\nReady=a=b ; c\\n\r\n", "ENG", "Ready", "FB",
     "a=b ; c\\n"},
    {"a key without '=' has no value", "[ENG]\r\nReady\r\n", "ENG", "Ready", "FB", "FB"},
    {"the first of two keys wins", "[ENG]\r\nReady=first\r\nReady=second\r\n", "ENG", "Ready", "FB",
     "first"},
    {"the first of two sections wins", "[ENG]\r\nReady=one\r\n[ENG]\r\nReady=two\r\n", "ENG",
     "Ready", "FB", "one"},
    {"line feeds alone end lines", "[ENG]\nA=1\nReady=v\n", "ENG", "Ready", "FB", "v"},
    {"no line break at the end", "[ENG]\r\nReady=v", "ENG", "Ready", "FB", "v"},
    {"blank lines inside a section", "[ENG]\r\n\r\n   \r\nReady=v\r\n", "ENG", "Ready", "FB", "v"},
    {"blanks inside the brackets", "  [ ENG ]  \r\nReady=v\r\n", "ENG", "Ready", "FB", "v"},
    {"text after the bracket", "[ENG] texts\r\nReady=v\r\n", "ENG", "Ready", "FB", "v"},
    {"a ';' line is no comment that hides the next key", "[ENG]\r\n;Ready=c\r\nReady=v\r\n", "ENG",
     "Ready", "FB", "v"},
    {"8-bit bytes pass unchanged", "[POL]\r\nReady=\xB9\xE6\xEA\xB3\r\n", "POL", "Ready", "FB",
     "\xB9\xE6\xEA\xB3"},
    {"300 characters are cut to 255", "[ENG]\r\nReady=" + kLong300 + "\r\n", "ENG", "Ready", "FB",
     kLong300.substr(0, 255)},
    {"256 characters are cut to 255", "[ENG]\r\nReady=" + kLong300.substr(0, 256) + "\r\n", "ENG",
     "Ready", "FB", kLong300.substr(0, 255)},
    {"255 characters pass whole", "[ENG]\r\nReady=" + kLong300.substr(0, 255) + "\r\n", "ENG",
     "Ready", "FB", kLong300.substr(0, 255)},
    {"a long quoted value is cut after the quote is gone",
     "[ENG]\r\nReady=\"" + kLong300 + "\"\r\n", "ENG", "Ready", "FB", kLong300.substr(0, 255)},
    {"trimmed before it is cut", "[ENG]\r\nReady=" + kLong300.substr(0, 250) + "          x\r\n",
     "ENG", "Ready", "FB", kLong300.substr(0, 250) + "     "},
    {"trailing blanks of the fallback go", "[ENG]\r\n", "ENG", "Ready", "  fb  ", "  fb"},
    {"a long fallback is cut to 255", "[ENG]\r\n", "ENG", "Ready", kLong300,
     kLong300.substr(0, 255)},
};

TEST(ProfileFunctions, ReadTable) {
    TempDir dir;
    int n = 0;
    for (const auto& c : kReadCases) {
        // Each case gets its own file name. With a shared name, the case without a file would find
        // what the case before it had written.
        const auto path = dir.File("read" + std::to_string(n++) + ".ini");
        if (c.content) {
            test::WriteBytes(path, test::Bytes(*c.content));
        }
        EXPECT_EQ(ReadProfileString(c.section, c.key, c.fallback, path), c.expected) << c.reason;
    }
}

// The file's lines without blank ones, for layouts that may differ in their breaks.
std::vector<std::string> LinesOf(const std::string& content) {
    std::vector<std::string> lines;
    std::string line;
    for (const char ch : content) {
        // CR and LF each end a line, so CR LF gives one line and then an empty one, which is
        // dropped. "A=1\r\n\r\nB=2" and "A=1\nB=2" both become A=1 and B=2. A line of blanks is
        // not empty and stays.
        if (ch == '\r' || ch == '\n') {
            if (!line.empty()) {
                lines.push_back(line);
            }
            line.clear();
        } else {
            line += ch;
        }
    }
    // Keeps a last line that has no line break after it.
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

// How strictly a case checks the written file: byte for byte, by its lines as LinesOf gives them,
// or not at all, in which case just the value read back counts.
enum class Compare { Bytes, Lines, ReadBackOnly };

// One call of WriteProfileString. The field expected is not looked at for ReadBackOnly, while
// readBack is checked in every case.
struct WriteCase {
    const char* reason;
    std::optional<std::string> content;  // nullopt: no file
    const char* section;
    const char* key;
    const char* value;
    Compare compare;
    std::string expected;
    const char* readBack;
};

// Expected texts compared by lines are written with LF alone, since LinesOf treats both kinds of
// line end alike. A replaced key keeps the spelling it has in the file: writing Lang over
// "lang=ENG" gives "lang=POL". Where a key stands twice, the first one changes and the second
// stays, which fits the reader, for which the first one wins.
const WriteCase kWriteCases[] = {
    {"creates the file and the section", std::nullopt, "config", "Lang", "POL", Compare::Bytes,
     "[config]\r\nLang=POL\r\n", "POL"},
    {"fills an empty file", "", "config", "Lang", "POL", Compare::Bytes, "[config]\r\nLang=POL\r\n",
     "POL"},
    {"replaces in place, keeping comments and other keys",
     "; top\r\n[config]\r\nA=1\r\nLang=ENG\r\nB=2\r\n; end\r\n", "config", "Lang", "POL",
     Compare::Bytes, "; top\r\n[config]\r\nA=1\r\nLang=POL\r\nB=2\r\n; end\r\n", "POL"},
    {"replaces a key of another case in a section of another case",
     "[CONFIG]\r\nlang=ENG\r\nTable=t.txt\r\n", "config", "Lang", "POL", Compare::Bytes,
     "[CONFIG]\r\nlang=POL\r\nTable=t.txt\r\n", "POL"},
    {"adds the key at the end of its section", "[config]\r\nA=1\r\n[other]\r\nLang=x\r\n", "config",
     "Lang", "POL", Compare::Bytes, "[config]\r\nA=1\r\nLang=POL\r\n[other]\r\nLang=x\r\n", "POL"},
    {"adds the section after the others", "[ENG]\r\nA=1\r\n", "config", "Lang", "POL",
     Compare::Lines, "[ENG]\nA=1\n[config]\nLang=POL\n", "POL"},
    {"adds the section to a file without a last line break", "[ENG]\r\nA=1", "config", "Lang",
     "POL", Compare::Lines, "[ENG]\nA=1\n[config]\nLang=POL\n", "POL"},
    {"adds the key before a blank line and the next section",
     "[config]\r\nA=1\r\n\r\n[other]\r\nB=2\r\n", "config", "Lang", "POL", Compare::Lines,
     "[config]\nA=1\nLang=POL\n[other]\nB=2\n", "POL"},
    {"replaces a value with blanks around '='", "[config]\r\n  Lang = ENG \r\nB=2\r\n", "config",
     "Lang", "POL", Compare::Lines, "[config]\nLang=POL\nB=2\n", "POL"},
    {"replaces the first of two keys", "[config]\r\nLang=A\r\nLang=B\r\n", "config", "Lang", "POL",
     Compare::Lines, "[config]\nLang=POL\nLang=B\n", "POL"},
    {"gives a key without '=' its value", "[config]\r\nLang\r\n", "config", "Lang", "POL",
     Compare::Lines, "[config]\nLang=POL\n", "POL"},
    {"replaces in a file of line feeds", "[config]\nLang=ENG\nB=2\n", "config", "Lang", "POL",
     Compare::Lines, "[config]\nLang=POL\nB=2\n", "POL"},
    {"replaces the last line without a break", "[config]\r\nLang=ENG", "config", "Lang", "POL",
     Compare::Lines, "[config]\nLang=POL\n", "POL"},
    {"a value with blanks reads back trimmed", "[config]\r\n", "config", "Lang", "  P O L  ",
     Compare::ReadBackOnly, "", "P O L"},
};

TEST(ProfileFunctions, WriteTable) {
    TempDir dir;
    int n = 0;
    for (const auto& c : kWriteCases) {
        const auto path = dir.File("write" + std::to_string(n++) + ".ini");
        if (c.content) {
            test::WriteBytes(path, test::Bytes(*c.content));
        }
        // EXPECT rather than ASSERT, so that one failing case does not keep the rest of the table
        // from running.
        EXPECT_TRUE(WriteProfileString(c.section, c.key, c.value, path)) << c.reason;
        const auto bytes = test::ReadBytes(path);
        const std::string written(bytes.begin(), bytes.end());
        if (c.compare == Compare::Bytes) {
            EXPECT_EQ(written, c.expected) << c.reason;
        } else if (c.compare == Compare::Lines) {
            EXPECT_EQ(LinesOf(written), LinesOf(c.expected)) << c.reason;
        }
        // Reading the value back shows that reader and writer agree on where the key is. "FB" is
        // no case's value, so a key that the reader cannot find shows up as a mismatch.
        EXPECT_EQ(ReadProfileString(c.section, c.key, "FB", path), c.readBack) << c.reason;
    }
}

TEST(ProfileFunctions, WriteIntoAMissingFolderFails) {
    TempDir dir;
    // The folder "missing" is not created here. The write has to report failure, and no file may
    // appear at that path.
    const auto path = (dir.Path() / "missing" / "config.ini").string();
    EXPECT_FALSE(WriteProfileString("config", "Lang", "POL", path));
    EXPECT_FALSE(test::Exists(path));
}

#ifndef _WIN32
TEST(ProfileFunctions, AFailedWriteLeavesTheOldFileWhole) {
    TempDir dir;
    const auto path = dir.File("config.ini");
    // The old file is written before the seam is told to fail, so the failure concerns just the
    // replacement. Afterwards the path must still hold the ENG text byte for byte, neither
    // shortened nor mixed with the new value.
    test::WriteBytes(path, test::Bytes("[config]\r\nLang=ENG\r\n"));
    test::ReplaceSeamGuard seam;
    seam.FailAt(ReplaceStep::Flush, 28);
    EXPECT_FALSE(WriteProfileString("config", "Lang", "POL", path));
    EXPECT_EQ(test::ReadBytes(path), test::Bytes("[config]\r\nLang=ENG\r\n"));
}
#endif

TEST(ProfileFunctions, ExeDirectoryHoldsTheRunningTests) {
    const auto folder = GetExeDirectory();
    ASSERT_FALSE(folder.empty());
#ifdef _WIN32
    // The separator at the end is part of the result: a file name is appended directly, here and
    // in the checks below.
    EXPECT_EQ(folder.back(), '\\');
    // Ties the test to the name of the test program: if the build target is renamed, this line and
    // its counterpart for other systems must change too.
    EXPECT_TRUE(test::Exists(folder + "unit_tests.exe"));
#else
    EXPECT_EQ(folder.back(), '/');
    EXPECT_TRUE(test::Exists(folder + "unit_tests"));
#endif
    IniFile settings;
    // SetFile takes a bare name and places it in the folder of the running program, whereas the
    // tests below use SetPath to give a full path in their temporary folder.
    settings.SetFile("config.ini");
    EXPECT_EQ(settings.Path(), folder + "config.ini");
}

// The start-up order: Settings names the language, UiText reads its section.
TEST(IniFile, LanguageFromSettingsSelectsTheUiTextSection) {
    TempDir dir;
    // The language is in lower case and the section in lang.ini in upper case, so the lookup works
    // only if section names match without regard to case.
    test::WriteBytes(dir.File("config.ini"), test::Bytes("[config]\r\nLang=pol\r\n"));
    test::WriteBytes(dir.File("lang.ini"),
                     test::Bytes("[ENG]\r\nReady=Ready\r\n[POL]\r\nReady=Gotowy\r\n"));
    IniFile settings;
    settings.SetPath(dir.File("config.ini"));
    settings.SetSection("config");
    IniFile uiText;
    uiText.SetPath(dir.File("lang.ini"));
    // If Lang were not found, the fallback ENG would select the other section and Ready would read
    // "Ready". The expected "Gotowy" therefore shows that the setting was really used.
    uiText.SetSection(settings.ReadString("Lang", "ENG"));
    EXPECT_EQ(uiText.ReadString("Ready"), "Gotowy");
    // Without a fallback argument, a missing key gives kStringError. Apply is missing from the
    // selected section, and Table from the settings.
    EXPECT_EQ(uiText.ReadString("Apply"), kStringError);
    EXPECT_EQ(settings.ReadString("Table"), kStringError);

    EXPECT_TRUE(settings.WriteString("Lang", "ENG"));
    // The fallback "x" differs from the written value, so "ENG" can come only from the file.
    EXPECT_EQ(settings.ReadString("Lang", "x"), "ENG");
}

TEST(IniFile, NoFilesGiveTheFallbacks) {
    // The folder stays empty: SetPath and SetSection are given names for which there is no file,
    // and reading must still return a text.
    TempDir dir;
    IniFile settings;
    settings.SetPath(dir.File("config.ini"));
    settings.SetSection("config");
    EXPECT_EQ(settings.ReadString("Lang", "ENG"), "ENG");
    // The text is spelled out instead of using kStringError, so a change to what callers see fails
    // here even if the constant changes with it.
    EXPECT_EQ(settings.ReadString("Table"), "String error");
}

}  // namespace
}  // namespace lexinor
