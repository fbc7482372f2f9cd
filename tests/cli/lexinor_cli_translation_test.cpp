// lexinor-cli diff, merge and the PO export and import, end to end: the built program run in a
// fresh folder (with the shipped lang.ini and config.ini) on made-up language files of a game
// update. Natively, GNU gettext's own tools judge the PO files.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <utime.h>
#endif

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/language_file.h"
#include "editor/ini_file.h"
#include "tests/cli/cli_process.h"
#include "tests/unit/language_fixture.h"
#include "tests/unit/test_files.h"

using common::GetExeDirectory;

namespace lexinor {
namespace {

using test::Bytes;
using test::LanguageFixture;
using test::ReadBytes;

using Outcome = test::ProgramRun;
using test::AsText;
using test::ShellQuoted;
constexpr const char* kProgram = test::kLexinorCli;

class Translation : public testing::Test {
protected:
    Translation() {
        for (const char* name : {kProgram, "lang.ini", "config.ini"}) {
            std::filesystem::copy_file(GetExeDirectory() + name, dir.File(name));
        }
    }

    // The program in the folder; a command line of "gettext" tools when program is given.
    // input, when given, is the file that standard input reads.
    Outcome Start(const std::vector<std::string>& args, const std::string& program = {},
                  const std::string& input = {}) {
        std::string command = program.empty() ? ShellQuoted(dir.File(kProgram)) : program;
        for (const auto& arg : args) {
            command.append(" ").append(ShellQuoted(arg));
        }
        if (!input.empty()) {
            command.append(" < ").append(ShellQuoted(input));
        }
        return test::RunCommandLine(command, dir.File("stdout"), dir.File("stderr"));
    }

    std::string Put(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::filesystem::create_directories(std::filesystem::path(dir.File(name)).parent_path());
        test::WriteBytes(dir.File(name), bytes);
        return dir.File(name);
    }
    std::string Put(const std::string& name, const LanguageFixture& f) {
        return Put(name, f.Build());
    }

    test::TempDir dir;
};

LanguageFixture FileOf(std::vector<uint32_t> hashes, std::vector<std::string> texts) {
    LanguageFixture f;
    f.hashes = std::move(hashes);
    f.texts = std::move(texts);
    return f;
}

using test::TextsOf;

#define EXPECT_CONTAINS(text, part) EXPECT_NE((text).find(part), std::string::npos) << (text)

// A game update: 0x20 and 0x30 moved, 0x10 reworded, 0x50 removed, 0x60 added, the hash 0x40
// three times where it was twice (its second text reworded, its third new). Texts in 1250.
const LanguageFixture kOld = FileOf({0x10, 0x20, 0x30, 0x40, 0x40, 0x50},
                                    {"Start", "Options", "Quit", "Lap", "Lap 2", "Gone"});
const LanguageFixture kTranslated =
    FileOf({0x10, 0x20, 0x30, 0x40, 0x40, 0x50}, {"Startuj", "Opcje", "Wyjd\x9f",
                                                  "Okr\xb9\xbf"
                                                  "enie",
                                                  "Okr\xb9\xbf"
                                                  "enie 2",
                                                  "Nie ma"});
LanguageFixture Updated() {
    LanguageFixture f =
        FileOf({0x20, 0x60, 0x10, 0x40, 0x30, 0x40, 0x40},
               {"Options", "Brand new", "Start race", "Lap", "Quit", "Lap two", "Lap 3"});
    f.gap = {1, 2, 3, 4};
    f.trailing = {'T', 0, 'D'};
    return f;
}

TEST_F(Translation, DiffCountsTheDifferencesListsThemAndExitsAsDiffDoes) {
    const std::string oldFile = Put("old/lang.bin", kOld);
    const std::string newFile = Put("new/lang.bin", Updated());
    Outcome r = Start({"diff", oldFile, newFile});
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_EQ(r.out, "added: 2\nremoved: 1\nchanged: 2\nunchanged: 3\n");

    // Labels.bin beside the updated file names its entries; a removed entry keeps its hash.
    LanguageFixture labels = Updated();
    labels.texts = {"OPTIONS", "NEW", "START", "LAP1", "QUIT", "LAP2", "LAP3"};
    Put("new/Labels.bin", labels);
    Put("new/lang.bin", FileOf(Updated().hashes, {"Options", "Brand\tnew", "Start race", "Lap",
                                                  "Quit", "Lap\r\ntwo", "Lap 3"}));
    r = Start({"diff", "--tsv", oldFile, newFile});
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_EQ(r.out,
              "added\tNEW\t\t2\t\tBrand\\tnew\n"
              "changed\tSTART\t1\t3\tStart\tStart race\n"
              "changed\tLAP2\t5\t6\tLap 2\tLap\\r\\ntwo\n"
              "added\tLAP3\t\t7\t\tLap 3\n"
              "removed\t50\t6\t\tGone\t\n");

    // Moved entries alone are no difference.
    const std::string moved = Put("moved.bin", FileOf({0x20, 0x10}, {"b", "a"}));
    r = Start({"diff", Put("ab.bin", FileOf({0x10, 0x20}, {"a", "b"})), moved, "--tsv"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "");

    LanguageFixture notLanguage = kOld;
    notLanguage.chunkId = 0x1234;
    for (const std::string& bad : {dir.File("missing.bin"), Put("other.bin", notLanguage)}) {
        r = Start({"diff", oldFile, bad});
        EXPECT_EQ(r.code, 2) << bad;
        EXPECT_CONTAINS(r.err, bad);
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(Translation, MergeIsTheUpdatedFileWithTheTranslationsAndAReportForTheTranslator) {
    const std::string translated = Put("tr.bin", kTranslated);
    const std::string updated = Put("new.bin", Updated());
    const std::string base = Put("old.bin", kOld);
    Outcome r = Start({"merge", translated, updated, dir.File("out.bin"), "--base", base,
                       "--report", dir.File("report.tsv")});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "merged: 5 translated, 2 to translate (2 new), 2 to review, 1 removed\n");
    LanguageFixture expected = Updated();
    expected.texts = {"Opcje",
                      "Brand new",
                      "Startuj",
                      "Okr\xb9\xbf"
                      "enie",
                      "Wyjd\x9f",
                      "Okr\xb9\xbf"
                      "enie 2",
                      "Lap 3"};
    EXPECT_EQ(ReadBytes(dir.File("out.bin")), expected.Build());
    EXPECT_EQ(AsText(ReadBytes(dir.File("report.tsv"))),
              "kind\tlabel\tupdated_id\ttranslated_id\tupdated_text\ttranslated_text\t"
              "old_original_text\n"
              "new\t60\t2\t\tBrand new\t\t\n"
              "review\t10\t3\t1\tStart race\tStartuj\tStart\n"
              "review\t40\t6\t5\tLap two\tOkr\xb9\xbf"
              "enie 2\tLap 2\n"
              "new\t40\t7\t\tLap 3\t\t\n"
              "removed\t50\t\t6\t\tNie ma\t\n");
    EXPECT_FALSE(test::Exists(dir.File("out.bin.bak")));

    // A dry run writes nothing; the report goes to standard output.
    r = Start({"merge", "--dry-run", translated, updated, dir.File("dry.bin"), "--report",
               dir.File("dry.tsv")});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_CONTAINS(r.out, "merged: 5 translated, 2 to translate (2 new), 0 to review, 1 removed");
    EXPECT_CONTAINS(r.out, "\nkind\tlabel\t");
    EXPECT_CONTAINS(r.out, "removed\t50\t\t6\t\tNie ma\t\n");
    EXPECT_FALSE(test::Exists(dir.File("dry.bin")));
    EXPECT_FALSE(test::Exists(dir.File("dry.tsv")));

    // Merging into the translation itself keeps the old translation as its backup.
    r = Start({"merge", translated, updated, translated});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(ReadBytes(translated), expected.Build());
    EXPECT_EQ(ReadBytes(translated + ".bak"), kTranslated.Build());

    r = Start({"merge", dir.File("missing.bin"), updated, dir.File("never.bin")});
    EXPECT_EQ(r.code, 1);
    EXPECT_CONTAINS(r.err, dir.File("missing.bin"));
    EXPECT_FALSE(test::Exists(dir.File("never.bin")));
}

// Entries carried over that still hold the original's text are still to translate, not
// translated.
TEST_F(Translation, MergeCountsTextsStillInTheOriginalAsToTranslate) {
    const std::string translated =
        Put("tr.bin", FileOf({0x10, 0x20, 0x30, 0x40}, {"Startuj", "Options", "Wyjd\x9f", "OK"}));
    const std::string updated = Put("new.bin", FileOf({0x10, 0x20, 0x30, 0x40, 0x50},
                                                      {"Start", "Options", "Quit", "Fine", "New"}));
    const std::string base =
        Put("old.bin", FileOf({0x10, 0x20, 0x30, 0x40}, {"Start", "Options", "Quit", "OK"}));
    const Outcome r = Start({"merge", translated, updated, dir.File("out.bin"), "--base", base});
    ASSERT_EQ(r.code, 0) << r.err;
    // "OK" is carried over for review (its original changed) and is not the new original's
    // text, so it counts as translated; "Options" does not.
    EXPECT_EQ(r.out, "merged: 3 translated, 2 to translate (1 new), 1 to review, 0 removed\n");
}

// A Labels.bin left from the version before an entry was inserted: every command names the
// entries it knows by their hash and the new one by its hash, and says so once.
TEST_F(Translation, LabelsNameEntriesByHashInEveryCommand) {
    Put("game/Labels.bin", FileOf({0x10, 0x20, 0x30}, {"MENU_START", "MENU_CREDITS", "MENU_QUIT"}));
    const std::string updated = Put(
        "game/lang.bin", FileOf({0x10, 0x40, 0x20, 0x30}, {"Start", "Online", "Credits", "Quit"}));
    const std::string old =
        Put("game/old.bin", FileOf({0x10, 0x20, 0x30}, {"Start", "Credits", "Quit"}));
    const std::string once =
        "Labels.bin names 3 of 4 entries of " + updated + "; the other 1 by hash";
    // The line once, and nothing else on standard error.
    const auto saidOnce = [&once](const std::string& err) {
        const std::size_t at = err.find(once);
        return at != std::string::npos && err.find(once, at + 1) == std::string::npos &&
               err.rfind("lexinor-cli: ", 0) == 0 &&
               err.find_first_not_of("\r\n", at + once.size()) == std::string::npos;
    };

    Outcome r = Start({"export", updated, "-"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "1\tMENU_START\tStart\r\n2\t40\tOnline\r\n3\tMENU_CREDITS\tCredits\r\n"
              "4\tMENU_QUIT\tQuit\r\n");
    EXPECT_TRUE(saidOnce(r.err)) << r.err;

    r = Start({"export", updated, "-", "--format", "po"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_CONTAINS(r.out, "msgctxt \"40\"\nmsgid \"Online\"");
    EXPECT_CONTAINS(r.out, "msgctxt \"MENU_QUIT\"\nmsgid \"Quit\"");
    EXPECT_TRUE(saidOnce(r.err)) << r.err;

    r = Start({"find", updated, "Quit", "--tsv"});
    EXPECT_EQ(r.out, "4\tMENU_QUIT\tQuit\n");
    EXPECT_TRUE(saidOnce(r.err)) << r.err;

    // old.bin, beside the same Labels.bin, is named whole and says nothing.
    r = Start({"diff", old, updated, "--tsv"});
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_EQ(r.out, "added\t40\t\t2\t\tOnline\n");
    EXPECT_TRUE(saidOnce(r.err)) << r.err;

    r = Start({"info", updated});
    EXPECT_CONTAINS(r.out, "Labels.bin names 3 of 4 entries; the other 1 by hash\n");
    r = Start({"info", old});
    EXPECT_CONTAINS(r.out, "Labels.bin names 3 of 3 entries\n");

    // --labels-by-position reads it as the window does, at the document's positions, and says
    // nothing: the pool starts 8 bytes later there, so the names come out shifted.
    r = Start({"--labels-by-position", "export", updated, "-"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_CONTAINS(r.out, "1\tRT\tStart\r\n2\tDITS\tOnline\r\n");
    EXPECT_EQ(r.err, "");
    r = Start({"--labels-by-position", "info", updated});
    EXPECT_EQ(r.out.find("Labels.bin names"), std::string::npos) << r.out;
}

// diff and merge's report show texts through the character table, as find does; the files'
// bytes are compared and merged as they are.
TEST_F(Translation, DiffAndMergeReportShowTextsThroughTheTable) {
    const std::string table =
        Put("table.txt", Bytes("94\t64\t#\n"));  // the game's '^' shows as '@'
    const std::string a = Put("a.bin", FileOf({0x10, 0x20}, {"Mail ^ home", "Same"}));
    const std::string b =
        Put("b.bin", FileOf({0x10, 0x20, 0x30}, {"Mail ^ work", "Same", "New ^"}));
    Outcome r = Start({"--table", table, "diff", "--tsv", a, b});
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_EQ(r.out, "changed\t10\t1\t1\tMail @ home\tMail @ work\nadded\t30\t\t3\t\tNew @\n");
    r = Start({"diff", "--tsv", a, b});
    EXPECT_CONTAINS(r.out, "\tMail ^ home\tMail ^ work\n");

    r = Start({"--table", table, "merge", "--dry-run", a, b, dir.File("out.bin"), "--report", "-"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_CONTAINS(r.out, "new\t30\t3\t\tNew @\t\t\n");
    ASSERT_EQ(Start({"--table", table, "merge", a, b, dir.File("out.bin")}).code, 0);
    EXPECT_EQ(TextsOf(ReadBytes(dir.File("out.bin"))),
              (std::vector<std::string>{"Mail ^ home", "Same", "New ^"}));
}

// Texts that a TAB file cannot carry, in code page 1250, with a repeated hash.
const LanguageFixture kAwkward = FileOf(
    {0xa, 0xb, 0xb, 0xc, 0xd, 0xe, 0xf, 0x11},
    {"say \"hi\" \\ back", "tab\there", "cr\rlf\nend", "", "\nleading and trailing\n",
     "Za\xbf\xf3\xb3\xe6 g\xea\x9cl\xb9 \x8d", "\x01\x1f ctl", std::string(200, 'w') + " long"});

TEST_F(Translation, PoExportAndImportCarryEveryTextExactly) {
    const std::string source = Put("awkward.bin", kAwkward);
    Outcome r = Start({"export", source, dir.File("out.po"), "--format", "po", "--codepage", "1250",
                       "--language", "pl"});
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string po = AsText(ReadBytes(dir.File("out.po")));
    EXPECT_CONTAINS(po, "\"Language: pl\\n\"\n");
    EXPECT_CONTAINS(po, "\"Content-Type: text/plain; charset=UTF-8\\n\"\n");
    EXPECT_CONTAINS(
        po, "#. ID 3\n#: awkward.bin:3\nmsgctxt \"b#2\"\nmsgid \"\"\n\"cr\\rlf\\n\"\n\"end\"\n");
    EXPECT_CONTAINS(po, "msgstr \"Zażółć gęślą Ť\"\n");

    // Into a file with the same entries and other texts: every text arrives, the empty one
    // included (its empty msgstr leaves the entry as it is, and it is empty already).
    LanguageFixture other = kAwkward;
    other.texts = {"1", "2", "3", "", "5", "6", "7", "8"};
    const std::string target = Put("target.bin", other);
    r = Start({"import", target, dir.File("out.po"), "--format", "po", "--codepage", "1250"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_CONTAINS(r.out, "7 entries changed");
    EXPECT_EQ(TextsOf(ReadBytes(target)), kAwkward.texts);
    EXPECT_EQ(ReadBytes(target + ".bak"), other.Build());

    // The same file again changes nothing and saves nothing.
    std::filesystem::remove(target + ".bak");
    r = Start({"import", target, dir.File("out.po"), "--format", "po", "--codepage", "1250"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_FALSE(test::Exists(target + ".bak"));

    // A character that the code page lacks is refused, naming the entry.
    r = Start({"export", source, dir.File("1252.po"), "--format", "po"});
    EXPECT_EQ(r.code, 1);
    EXPECT_CONTAINS(r.err, "ID 6");
    EXPECT_FALSE(test::Exists(dir.File("1252.po")));
}

// A translation where two entries still hold the original's text, in code page 1250.
const LanguageFixture kEnglish =
    FileOf({0x10, 0x20, 0x30, 0x40}, {"Start", "Options", "Quit", "OK"});
const LanguageFixture kPolish =
    FileOf({0x10, 0x20, 0x30, 0x40}, {"Startuj", "Options", "Wyjd\x9f", "OK"});

void SetEnvironment(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, value == nullptr ? "" : value);
#else
    if (value == nullptr) {
        unsetenv(name);
    } else {
        setenv(name, value, 1);
    }
#endif
}

TEST_F(Translation, PoExportLeavesTextsStillInTheOriginalUntranslated) {
    const std::string english = Put("en.bin", kEnglish);
    const std::string polish = Put("pl.bin", kPolish);
    SetEnvironment("SOURCE_DATE_EPOCH", "1700000000");
    Outcome r = Start({"export", polish, dir.File("pl.po"), "--format", "po", "--source", english,
                       "--codepage", "1250"});
    SetEnvironment("SOURCE_DATE_EPOCH", nullptr);
    ASSERT_EQ(r.code, 0) << r.err;
    std::string po = AsText(ReadBytes(dir.File("pl.po")));
    EXPECT_CONTAINS(
        po, "\"Report-Msgid-Bugs-To: \\n\"\n\"POT-Creation-Date: 2023-11-14 22:13+0000\\n\"\n");
    EXPECT_CONTAINS(po,
                    "#. ID 1\n#: pl.bin:1\nmsgctxt \"10\"\nmsgid \"Start\"\nmsgstr \"Startuj\"\n");
    EXPECT_CONTAINS(po, "#. ID 2\n#: pl.bin:2\nmsgctxt \"20\"\nmsgid \"Options\"\nmsgstr \"\"\n");
    EXPECT_CONTAINS(po, "msgid \"Quit\"\nmsgstr \"Wyjdź\"\n");
    EXPECT_CONTAINS(po, "msgid \"OK\"\nmsgstr \"\"\n");

    // The round trip changes nothing: an empty msgstr leaves its entry as it is, in the
    // translation and in a copy of the original alike.
    r = Start({"import", polish, dir.File("pl.po"), "--format", "po", "--codepage", "1250"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_CONTAINS(r.out, "no text changed");
    EXPECT_EQ(ReadBytes(polish), kPolish.Build());
    const std::string copy = Put("copy.bin", kEnglish);
    r = Start({"import", copy, dir.File("pl.po"), "--format", "po", "--codepage", "1250"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(TextsOf(ReadBytes(copy)), kPolish.texts);

    // --keep-identical writes them as before.
    r = Start({"export", polish, dir.File("kept.po"), "--format", "po", "--source", english,
               "--codepage", "1250", "--keep-identical"});
    ASSERT_EQ(r.code, 0) << r.err;
    po = AsText(ReadBytes(dir.File("kept.po")));
    EXPECT_CONTAINS(po, "msgid \"Options\"\nmsgstr \"Options\"\n");
    EXPECT_CONTAINS(po, "msgid \"OK\"\nmsgstr \"OK\"\n");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"export", polish, dir.File("x.po"), "--format", "po",
                                   "--keep-identical"},
          std::vector<std::string>{"export", polish, dir.File("x.pot"), "--format", "pot",
                                   "--source", english, "--keep-identical"}}) {
        r = Start(args);
        EXPECT_EQ(r.code, 2) << args.back();
        EXPECT_CONTAINS(r.err, "--keep-identical");
        EXPECT_FALSE(test::Exists(args[2]));
    }
}

std::string Header() {
    return "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
}

TEST_F(Translation, PoImportIsStrictUnlessToldOtherwise) {
    const LanguageFixture file = FileOf({0x1, 0x2, 0x2}, {"one", "two", "two again"});
    const std::string complete = Header() +
                                 "msgctxt \"1\"\nmsgid \"one\"\nmsgstr \"jeden\"\n\n"
                                 "#, fuzzy\nmsgctxt \"2\"\nmsgid \"two\"\nmsgstr \"dwa?\"\n\n"
                                 "msgctxt \"2#2\"\nmsgid \"two again\"\nmsgstr \"\"\n\n"
                                 "#~ msgctxt \"9\"\n#~ msgid \"gone\"\n#~ msgstr \"nie ma\"\n";
    const struct {
        const char* why;
        std::string po;
        std::vector<std::string> options;
        int code;
        std::vector<std::string> texts;  // after the run
        const char* says;
    } cases[] = {
        {"fuzzy skipped, empty kept", complete, {}, 0, {"jeden", "two", "two again"}, "1 entries"},
        {"fuzzy taken", complete, {"--fuzzy"}, 0, {"jeden", "dwa?", "two again"}, "2 entries"},
        {"unknown context",
         complete + "\nmsgctxt \"3\"\nmsgid \"x\"\nmsgstr \"y\"\n",
         {},
         1,
         file.texts,
         ":21: msgctxt \"3\" names no entry"},
        {"no context",
         complete + "\nmsgid \"x\"\nmsgstr \"y\"\n",
         {},
         1,
         file.texts,
         "without msgctxt"},
        {"second message",
         complete + "\nmsgctxt \"1\"\nmsgid \"x\"\nmsgstr \"y\"\n",
         {},
         1,
         file.texts,
         "first is on line 4"},
        {"entry missing",
         Header() + "msgctxt \"1\"\nmsgid \"one\"\nmsgstr \"jeden\"\n",
         {},
         1,
         file.texts,
         "no message for ID 2 (2)"},
        {"entry missing, partial",
         Header() + "msgctxt \"2#2\"\nmsgid \"\"\nmsgstr \"znowu\"\n",
         {"--partial"},
         0,
         {"one", "two", "znowu"},
         "1 entries"},
        {"plural forms",
         Header() + "msgctxt \"1\"\nmsgid \"a\"\nmsgid_plural \"as\"\n",
         {},
         1,
         file.texts,
         ":6: plural forms"},
        {"not in the code page",
         Header() + "msgctxt \"1\"\nmsgid \"\"\nmsgstr \"\xe2\x82\xac\xe4\xb8\x80\"\n",
         {"--partial"},
         1,
         file.texts,
         "ID 1: U+4E00"},
        {"not UTF-8",
         Header() + "msgctxt \"1\"\nmsgid \"\"\nmsgstr \"\xb9\"\n",
         {"--partial"},
         1,
         file.texts,
         "not UTF-8"},
    };
    for (const auto& c : cases) {
        const std::string target = Put("lang.bin", file);
        std::vector<std::string> args = {"import", target, Put("in.po", Bytes(c.po)), "--format",
                                         "po"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const Outcome r = Start(args);
        EXPECT_EQ(r.code, c.code) << c.why << ": " << r.err;
        EXPECT_EQ(TextsOf(ReadBytes(target)), c.texts) << c.why;
        EXPECT_CONTAINS(r.out + r.err, c.says) << c.why;
        std::filesystem::remove(target + ".bak");
    }

#ifndef _WIN32
    // A PO file beyond the bound is refused before it is read (a sparse file costs nothing).
    {
        const std::string huge = Put("huge.po", Bytes(""));
        std::filesystem::resize_file(huge, (std::uintmax_t{1} << 30) + 1);
        const Outcome r = Start({"import", Put("lang.bin", file), huge, "--format", "po"});
        EXPECT_EQ(r.code, 1);
        EXPECT_CONTAINS(r.err, "larger than 1 GiB");
        std::filesystem::remove(huge);
    }
#endif

    // A dry run lists what would change and writes nothing.
    const std::string target = Put("lang.bin", file);
    const Outcome r = Start({"import", target, Put("in.po", Bytes(complete)), "--format", "po",
                             "--fuzzy", "--dry-run"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "1\t1\tone\tjeden\n2\t2\ttwo\tdwa?\n");
    EXPECT_EQ(ReadBytes(target), file.Build());
    EXPECT_FALSE(test::Exists(target + ".bak"));
}

// A PO file of several MiB is read a piece at a time: texts that run across a piece's end
// arrive whole, and an error's line number counts every line before it, from a file and from
// standard input alike. The dry run's listing is written in pieces too.
TEST_F(Translation, PoImportOfALargeFileReadsItInPieces) {
    LanguageFixture file;
    for (uint32_t i = 0; i < 600; ++i) {
        file.hashes.push_back(i + 1);
        file.texts.push_back("text " + std::to_string(i) + " " + std::string(1000 + i % 7, 'x'));
    }
    // One text far longer than a piece.
    file.texts[300] += std::string(1200000, 'y');
    const std::string source = Put("large.bin", file);
    ASSERT_EQ(Start({"export", source, dir.File("large.po"), "--format", "po"}).code, 0);
    std::string po = AsText(ReadBytes(dir.File("large.po")));
    ASSERT_GT(po.size(), std::size_t{2} << 20);
    LanguageFixture changed = file;
    for (std::string& text : changed.texts) {
        text.replace(0, 4, "neu!");
    }
    for (std::size_t at = 0; (at = po.find("msgstr \"text ", at)) != std::string::npos;) {
        po.replace(at + 8, 4, "neu!");
    }
    const std::string in = Put("in.po", Bytes(po));
    const std::size_t lines = static_cast<std::size_t>(std::count(po.begin(), po.end(), '\n'));
    const std::string broken = Put("broken.po", Bytes(po + "garbage\n"));
    for (const bool fromStdin : {false, true}) {
        const std::string how = fromStdin ? "standard input" : "a file";
        const auto import = [&](const std::string& target, const std::string& from) {
            return fromStdin ? Start({"import", target, "-", "--format", "po"}, {}, from)
                             : Start({"import", target, from, "--format", "po"});
        };
        const std::string target = Put("target.bin", file);
        if (!fromStdin) {
            // The listing of a dry run, too long for one piece, arrives whole.
            const Outcome dry = Start({"import", target, in, "--format", "po", "--dry-run"});
            ASSERT_EQ(dry.code, 0) << dry.err;
            std::string listing;
            char hex[8];
            for (uint32_t i = 0; i < 600; ++i) {
                const std::string label(hex, std::to_chars(hex, hex + 8, i + 1, 16).ptr);
                listing.append(std::to_string(i + 1)).append("\t").append(label).append("\t");
                listing.append(file.texts[i]).append("\t").append(changed.texts[i]).append("\n");
            }
            EXPECT_TRUE(dry.out == listing) << dry.out.size() << " bytes, not " << listing.size();
        }
        Outcome r = import(target, in);
        ASSERT_EQ(r.code, 0) << how << ": " << r.err;
        EXPECT_CONTAINS(r.out, "600 entries changed");
        EXPECT_EQ(TextsOf(ReadBytes(target)), changed.texts) << how;

        r = import(Put("target.bin", file), broken);
        EXPECT_EQ(r.code, 1) << how;
        EXPECT_CONTAINS(r.err, (fromStdin ? std::string("standard input") : broken) + ":" +
                                   std::to_string(lines + 1) + ": unexpected text");
        EXPECT_EQ(TextsOf(ReadBytes(dir.File("target.bin"))), file.texts) << how;
        std::filesystem::remove(target + ".bak");
    }
}

#ifndef _WIN32
bool HaveGettext() {
    return std::system(
               "msgfmt --version >/dev/null 2>&1 && msgcat --version >/dev/null 2>&1 && "
               "msgmerge --version >/dev/null 2>&1") == 0;
}

TEST_F(Translation, GettextAcceptsEveryExportAndMsgcatsFormImportsTheSame) {
    if (!HaveGettext()) {
        GTEST_SKIP() << "GNU gettext is not installed";
    }
    const std::string source = Put("awkward.bin", kAwkward);
    for (const char* format : {"po", "pot"}) {
        const std::string out = dir.File(std::string("out.") + format);
        ASSERT_EQ(Start({"export", source, out, "--format", format, "--codepage", "1250"}).code, 0);
        const Outcome check = Start({"--check", "-o", "/dev/null", out}, "msgfmt");
        EXPECT_EQ(check.code, 0) << format << ": " << check.err;
    }
    ASSERT_EQ(Start({"-w", "30", "-o", dir.File("catted.po"), dir.File("out.po")}, "msgcat").code,
              0);
    ASSERT_NE(ReadBytes(dir.File("catted.po")), ReadBytes(dir.File("out.po")));
    LanguageFixture other = kAwkward;
    other.texts.assign(kAwkward.texts.size(), "x");
    other.texts[3] = "";
    const std::string target = Put("target.bin", other);
    const Outcome r =
        Start({"import", target, dir.File("catted.po"), "--format", "po", "--codepage", "1250"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(TextsOf(ReadBytes(target)), kAwkward.texts);
}

TEST_F(Translation, TheGettextUpdateWorkflowGivesWhatMergeGives) {
    if (!HaveGettext()) {
        GTEST_SKIP() << "GNU gettext is not installed";
    }
    const std::string translated = Put("tr.bin", kTranslated);
    const std::string updated = Put("new.bin", Updated());
    const std::string base = Put("old.bin", kOld);
    const auto po = [&](const std::string& name) { return dir.File(name); };
    ASSERT_EQ(Start({"export", translated, po("old.po"), "--format", "po", "--source", base,
                     "--codepage", "1250"})
                  .code,
              0);
    ASSERT_EQ(
        Start({"export", updated, po("new.pot"), "--format", "pot", "--codepage", "1250"}).code, 0);
    for (const char* name : {"old.po", "new.pot"}) {
        const Outcome check = Start({"--check", "-o", "/dev/null", po(name)}, "msgfmt");
        EXPECT_EQ(check.code, 0) << name << ": " << check.err;
    }
    const Outcome msgmerge =
        Start({"-q", "-o", po("merged.po"), po("old.po"), po("new.pot")}, "msgmerge");
    ASSERT_EQ(msgmerge.code, 0) << msgmerge.err;
    EXPECT_EQ(Start({"--check", "-o", "/dev/null", po("merged.po")}, "msgfmt").code, 0);

    const std::string imported = Put("imported.bin", Updated());
    const Outcome r =
        Start({"import", imported, po("merged.po"), "--format", "po", "--codepage", "1250"});
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(Start({"merge", translated, updated, po("merged.bin"), "--base", base}).code, 0);

    // Entries merge lists for review are the ones msgmerge marks fuzzy: set those aside.
    const std::vector<std::string> fromGettext = TextsOf(ReadBytes(imported));
    const std::vector<std::string> fromMerge = TextsOf(ReadBytes(po("merged.bin")));
    ASSERT_EQ(fromGettext.size(), fromMerge.size());
    const std::vector<std::size_t> review = {2, 5};
    for (std::size_t i = 0; i < fromMerge.size(); ++i) {
        if (std::find(review.begin(), review.end(), i) == review.end()) {
            EXPECT_EQ(fromGettext[i], fromMerge[i]) << "entry " << i + 1;
        } else {
            EXPECT_EQ(fromGettext[i], Updated().texts[i]) << "entry " << i + 1;
        }
    }
    // And its header, order, hashes and trailing data are the updated file's either way.
    LanguageFixture expected = Updated();
    expected.texts = fromGettext;
    EXPECT_EQ(ReadBytes(imported), expected.Build());
}

// The Python that has polib (the system's, where another one comes first on the PATH).
std::string PythonWithPolib() {
    for (const char* python : {"/usr/bin/python3", "python3"}) {
        if (std::system((std::string(python) + " -c 'import polib' >/dev/null 2>&1").c_str()) ==
            0) {
            return python;
        }
    }
    return {};
}

bool HaveTranslateToolkit() {
    return std::system(
               "po2csv --version >/dev/null 2>&1 && csv2po --version >/dev/null 2>&1 && "
               "pofilter --version >/dev/null 2>&1 && pocount --help >/dev/null 2>&1") == 0;
}

std::string WithoutFolders(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// What a translation team runs on an export: counts, checks, a spreadsheet's round trip, a
// script's edits and an update, each imported back.
TEST_F(Translation, FilesOfTranslatorsToolsImport) {
    const std::string python = PythonWithPolib();
    // scripts/setup installs them: a missing one fails rather than skips.
    ASSERT_TRUE(HaveGettext() && HaveTranslateToolkit() && !python.empty())
        << "gettext, translate-toolkit or python3-polib is not installed";
    const std::string english = Put("en.bin", kEnglish);
    const std::string polish = Put("pl.bin", kPolish);
    // Without SOURCE_DATE_EPOCH the header's date is the language file's last change.
    const utimbuf leapDay{1709251140, 1709251140};  // 2024-02-29 23:59 UTC
    ASSERT_EQ(utime(polish.c_str(), &leapDay), 0);
    const auto po = [&](const std::string& name) { return dir.File(name); };
    ASSERT_EQ(Start({"export", polish, po("pl.po"), "--format", "po", "--source", english,
                     "--codepage", "1250"})
                  .code,
              0);
    EXPECT_CONTAINS(AsText(ReadBytes(po("pl.po"))),
                    "\"POT-Creation-Date: 2024-02-29 23:59+0000\\n\"");
    const auto importInto = [&](const LanguageFixture& file, const std::string& from,
                                std::vector<std::string> options = {}) {
        const std::string target = Put("target.bin", file);
        std::filesystem::remove(target + ".bak");
        std::vector<std::string> args = {"import", target,       from,  "--format",
                                         "po",     "--codepage", "1250"};
        args.insert(args.end(), options.begin(), options.end());
        const Outcome r = Start(args);
        EXPECT_EQ(r.code, 0) << from << ": " << r.err;
        return TextsOf(ReadBytes(target));
    };

    // Progress as gettext and translate-toolkit count it.
    Outcome r = Start({"--statistics", "-o", "/dev/null", po("pl.po")}, "msgfmt");
    EXPECT_CONTAINS(r.err, "2 translated messages, 2 untranslated messages.");
    r = Start({"--csv", po("pl.po")}, "pocount");
    ASSERT_EQ(r.code, 0) << r.err;
    int translated = -1;
    int fuzzy = -1;
    int untranslated = -1;
    const std::size_t row = r.out.rfind(po("pl.po") + ",");
    ASSERT_NE(row, std::string::npos) << r.out;
    EXPECT_EQ(std::sscanf(r.out.c_str() + row + po("pl.po").size() + 1, "%d, %*d, %*d, %d, %*d, %d",
                          &translated, &fuzzy, &untranslated),
              3)
        << r.out;
    EXPECT_EQ(translated, 2);
    EXPECT_EQ(fuzzy, 0);
    EXPECT_EQ(untranslated, 2);

    // pofilter finds no text left unchanged, only the untranslated ones; its file imports.
    ASSERT_EQ(Start({"--progress=none", po("pl.po"), po("filtered.po")}, "pofilter").code, 0);
    const std::string filtered = AsText(ReadBytes(po("filtered.po")));
    EXPECT_CONTAINS(filtered, "(pofilter) untranslated");
    EXPECT_EQ(filtered.find("(pofilter) unchanged"), std::string::npos) << filtered;
    EXPECT_EQ(importInto(kPolish, po("filtered.po"), {"--partial"}), kPolish.texts);

    // The spreadsheet round trip: po2csv, a translation typed in, csv2po -t with the export as
    // the template, which gives back the contexts.
    ASSERT_EQ(Start({"--progress=none", po("pl.po"), po("pl.csv")}, "po2csv").code, 0);
    std::string csv = AsText(ReadBytes(po("pl.csv")));
    EXPECT_CONTAINS(csv, "\"pl.bin:2\",\"Options\",\"\"");
    csv.replace(csv.find("\"Options\",\"\""), 12, "\"Options\",\"Opcje\"");
    Put("edited.csv", Bytes(csv));
    ASSERT_EQ(
        Start({"--progress=none", "-t", po("pl.po"), po("edited.csv"), po("back.po")}, "csv2po")
            .code,
        0);
    EXPECT_EQ(importInto(kEnglish, po("back.po")),
              (std::vector<std::string>{"Startuj", "Opcje", "Wyjd\x9f", "OK"}));
    // Without the template the contexts are gone: refused, saying why.
    ASSERT_EQ(Start({"--progress=none", po("edited.csv"), po("bare.po")}, "csv2po").code, 0);
    r = Start({"import", Put("bare.bin", kEnglish), po("bare.po"), "--format", "po"});
    EXPECT_EQ(r.code, 1);
    EXPECT_CONTAINS(r.err, "without msgctxt");

    // msgattrib's untranslated messages, translated by a polib script.
    ASSERT_EQ(Start({"--untranslated", "-o", po("todo.po"), po("pl.po")}, "msgattrib").code, 0);
    const std::string script =
        "import polib, sys\n"
        "p = polib.pofile(sys.argv[1])\n"
        "for e in p:\n"
        "    e.msgstr = 'PL ' + e.msgid\n"
        "p.save(sys.argv[2])\n";
    Put("fill.py", Bytes(script));
    ASSERT_EQ(Start({po("fill.py"), po("todo.po"), po("done.po")}, python).code, 0);
    EXPECT_EQ(importInto(kPolish, po("done.po"), {"--partial"}),
              (std::vector<std::string>{"Startuj", "PL Options", "Wyjd\x9f", "PL OK"}));
    // msgcat of the two, the later file's translations winning where both have one.
    ASSERT_EQ(
        Start({"--use-first", "-o", po("catted.po"), po("done.po"), po("pl.po")}, "msgcat").code,
        0);
    EXPECT_EQ(importInto(kEnglish, po("catted.po")),
              (std::vector<std::string>{"Startuj", "PL Options", "Wyjd\x9f", "PL OK"}));

    // A game update: msgmerge --previous keeps the old msgid of a reworded entry, which
    // comes back fuzzy.
    LanguageFixture updated =
        FileOf({0x10, 0x20, 0x30, 0x40, 0x50}, {"Start", "Options", "Quit game", "OK", "Credits"});
    const std::string newOriginal = Put("new/en.bin", updated);
    ASSERT_EQ(
        Start({"export", newOriginal, po("new.pot"), "--format", "pot", "--codepage", "1250"}).code,
        0);
    const std::string pot = AsText(ReadBytes(po("new.pot")));
    EXPECT_CONTAINS(pot, "\"POT-Creation-Date: ");
    EXPECT_CONTAINS(pot, "#: " + WithoutFolders(newOriginal) + ":5\nmsgctxt \"50\"\n");
    ASSERT_EQ(
        Start({"-q", "--previous", "-o", po("merged.po"), po("pl.po"), po("new.pot")}, "msgmerge")
            .code,
        0);
    EXPECT_CONTAINS(AsText(ReadBytes(po("merged.po"))), "#| msgid \"Quit\"\n");
    EXPECT_EQ(importInto(updated, po("merged.po")),
              (std::vector<std::string>{"Startuj", "Options", "Quit game", "OK", "Credits"}));
    EXPECT_EQ(importInto(updated, po("merged.po"), {"--fuzzy"}),
              (std::vector<std::string>{"Startuj", "Options", "Wyjd\x9f", "OK", "Credits"}));
}
#endif

}  // namespace
}  // namespace lexinor
