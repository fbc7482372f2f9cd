// lexinor-cli end to end: the built program, copied into a fresh folder with its own lang.ini
// and config.ini, run on generated language files; its files, output and exit codes checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "core/language_file.h"
#include "editor/ini_file.h"
#include "lexinor_version.h"
#include "platform/file_functions.h"
#include "tests/cli/cli_process.h"
#include "tests/unit/import_cases.h"
#include "tests/unit/language_fixture.h"
#include "tests/unit/test_files.h"

using common::GetExeDirectory;
using common::SystemErrorText;

namespace lexinor {
namespace {

using test::Bytes;
using test::ReadBytes;
using test::WriteBytes;

using test::AsText;
using test::ShellQuoted;
using Result = test::ProgramRun;
constexpr const char* kProgram = test::kLexinorCli;

const char* const kKeys[] = {"Ready",
                             "Info_Loaded",
                             "Records",
                             "Error_InvalidSize",
                             "Error_NotSupported",
                             "Info_SaveOK",
                             "Error_SaveFailed",
                             "Info_TextSaveOK",
                             "Working_LoadingText",
                             "Info_LoadingTextOK",
                             "Error_LoadingTextFailed",
                             "Info_EntriesChanged",
                             "Info_RowsNotUsed",
                             "Error_LoadingTextUtf8",
                             "Error_LoadingTextLineEnds",
                             "RecordsFound",
                             "Error_ProcFailedSize"};

class LexinorCli : public testing::Test {
protected:
    LexinorCli() {
        std::filesystem::copy_file(GetExeDirectory() + kProgram, dir.File(kProgram));
        std::string eng = "[ENG]\r\n";
        std::string pol = "[POL]\r\n";
        for (const char* key : kKeys) {
            eng += std::string(key) + "=text of " + key + "\r\n";
            pol += std::string(key) + "=tekst " + key + "\r\n";
        }
        WriteBytes(dir.File("lang.ini"), Bytes(eng + pol));
        Configure("ENG", "");
    }

    void Configure(const std::string& lang, const std::string& table) {
        WriteBytes(dir.File("config.ini"),
                   Bytes("[config]\r\nLang=" + lang + "\r\nTable=" + table + "\r\n"));
    }

    // Runs the program in the folder with these arguments and this standard input.
    Result Run(const std::vector<std::string>& args, const std::string& input = {},
               bool asCharacters = false) {
        WriteBytes(dir.File("stdin.bin"), Bytes(input));
        std::string command = ShellQuoted(dir.File(kProgram));
        if (!workingFolder.empty()) {
#ifdef _WIN32
            command = "cd /d " + ShellQuoted(workingFolder) + " && " + command;
#else
            command = "cd " + ShellQuoted(workingFolder) + " && " + command;
#endif
        }
        for (const auto& arg : args) {
            command.append(" ").append(ShellQuoted(arg));
        }
        command.append(" < ").append(ShellQuoted(dir.File("stdin.bin")));
        return test::RunCommandLine(command, dir.File("stdout.bin"), dir.File("stderr.bin"),
                                    asCharacters);
    }

    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        WriteBytes(dir.File(name), bytes);
        return dir.File(name);
    }

    test::TempDir dir;
    std::string workingFolder;  // the folder the program starts in; empty: the test's own
};

test::LanguageFixture Example() {
    test::LanguageFixture f;
    f.hashes = {0x1a2b, 0x9f3e0c41, 0xff};
    f.texts = {"Start", "Options", "Quit game"};
    return f;
}

using test::TextsOf;

#define EXPECT_CONTAINS(text, part) EXPECT_NE((text).find(part), std::string::npos) << (text)

TEST_F(LexinorCli, UsageVersionAndBadUsage) {
    for (const char* flag : {"--help", "-h"}) {
        const Result help = Run({flag});
        EXPECT_EQ(help.code, 0) << flag;
        EXPECT_CONTAINS(help.out, "usage: lexinor-cli");
        EXPECT_CONTAINS(help.out, "import");
    }
    const Result commandHelp = Run({"import", "--help"});
    EXPECT_EQ(commandHelp.code, 0);
    EXPECT_CONTAINS(commandHelp.out, "usage: lexinor-cli import");

    const Result version = Run({"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, std::string("lexinor-cli ") + LEXINOR_VERSION_STRING + "\n");

    const std::vector<std::vector<std::string>> bad = {{},
                                                       {"frobnicate", "x"},
                                                       {"info"},
                                                       {"export", "a.bin"},
                                                       {"set", "a.bin", "1"},
                                                       {"info", "a.bin", "extra"},
                                                       {"--table"},
                                                       {"--colour", "info", "a.bin"}};
    for (const auto& args : bad) {
        const Result r = Run(args);
        EXPECT_EQ(r.code, 2) << (args.empty() ? "(none)" : args[0]);
        EXPECT_CONTAINS(r.err, "usage: lexinor-cli");
        EXPECT_TRUE(r.out.empty());
    }
}

// Standard error is a text stream on Windows, so its lines end in CR LF there.
std::string WithLfLineEnds(std::string text) {
    for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos;) {
        text.erase(at, 1);
    }
    return text;
}

// The conventions both tools keep, as scripts and users meet them: the command meant, the
// arguments left over (an unquoted path with spaces), the usage of the command at fault.
TEST_F(LexinorCli, UsageErrorsNameTheCommandMeantAndTheArgumentsLeftOver) {
    const std::string top =
        "usage: lexinor-cli [--table NAME] COMMAND ARGUMENTS\nRun lexinor-cli --help for the "
        "commands.\n";
    const auto usageOf = [](const std::string& command, const std::string& line) {
        return "usage: lexinor-cli " + command + " [OPTIONS] " + line + "\nRun lexinor-cli " +
               command + " --help for its arguments and options.\n";
    };
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"expor", "a.bin", "-"}, "unknown command 'expor'; did you mean 'export'?\n" + top},
        {{"--table", "t.txt", "IMPORT", "a.bin"},
         "unknown command 'IMPORT'; did you mean 'import'?\n" + top},
        {{"frobnicate", "x"}, "unknown command 'frobnicate'\n" + top},
        {{"a.bin", "info"}, "unknown command 'a.bin'\n" + top},
        {{"help", "fnd"}, "unknown command 'fnd'; did you mean 'find'?\n" + top},
        {{}, "A subcommand is required\n" + top},
        {{"info"}, "FILE is required\n" + usageOf("info", "FILE")},
        {{"set", "a.bin", "1"}, "TEXT is required\n" + usageOf("set", "FILE ID TEXT")},
        {{"set", "a.bin", "1", "Sound", "settings"},
         "too many arguments for set: 'settings' (a path or text with spaces must be given in "
         "quotes)\n" +
             usageOf("set", "FILE ID TEXT")},
        {{"export", "My", "Games/lang.bin", "out", "-"},
         "too many arguments for export: 'out' '-' (a path or text with spaces must be given in "
         "quotes)\n" +
             usageOf("export", "FILE OUT")},
        {{"--colour", "info", "a.bin"},
         "The following argument was not expected: --colour\n" + usageOf("info", "FILE")},
    };
    for (const auto& c : cases) {
        const std::string line = c.args.empty() ? "(none)" : c.args[0];
        const Result r = Run(c.args);
        EXPECT_EQ(r.code, 2) << line;
        EXPECT_EQ(WithLfLineEnds(r.err), "lexinor-cli: " + c.err) << line;
        EXPECT_EQ(r.out, "") << line;
    }
}

TEST_F(LexinorCli, HelpCommandVersionFlagAndExitCodesInEveryHelp) {
    const Result help = Run({"--help"});
    EXPECT_EQ(Run({"help"}).out, help.out);
    EXPECT_CONTAINS(help.out, "\n  help ");
    EXPECT_CONTAINS(help.out, "looked for in the current folder, then beside lexinor-cli");
    EXPECT_EQ(Run({"-V"}).out, Run({"--version"}).out);
    // Every command's help ends with the exit codes it gives, true to what it does.
    const struct {
        const char* command;
        const char* codes;
    } cases[] = {
        {"info", "0 success, 1 the operation failed, 2 bad usage"},
        {"set",
         "0 saved, or the entry already held the text (nothing saved), 1 the operation "
         "failed, 2 bad usage"},
        {"find", "0 some entry matched, 1 none matched or the operation failed, 2 bad usage"},
        {"export", "0 success, 1 the operation failed, 2 bad usage"},
        {"import",
         "0 imported, or no text changed (nothing saved), 1 the operation failed, 2 "
         "bad usage"},
        {"verify",
         "0 every text passes, 1 some entry does not or the operation failed, 2 bad "
         "usage"},
        {"diff",
         "0 the same entries and texts, 1 they differ, 2 trouble (a file cannot be read, "
         "or the output written) or bad usage"},
        {"merge", "0 success, 1 the operation failed, 2 bad usage"},
        {"help", "0 shown, 2 no such command"},
    };
    for (const auto& c : cases) {
        const Result own = Run({c.command, "--help"});
        EXPECT_EQ(own.code, 0) << c.command;
        EXPECT_CONTAINS(own.out, std::string("usage: lexinor-cli ") + c.command + " ");
        const std::string footer = std::string("\nExit codes: ") + c.codes + ".\n";
        EXPECT_EQ(own.out.substr(own.out.size() - std::min(own.out.size(), footer.size())), footer)
            << c.command;
        const Result viaHelp = Run({"help", c.command});
        EXPECT_EQ(viaHelp.code, 0) << c.command;
        EXPECT_EQ(viaHelp.out, own.out) << c.command;
    }
}

TEST_F(LexinorCli, InfoShowsTheHeaderPositionsLabelsAndTable) {
    const std::string file = Write("lang.bin", Example().Build());
    Result r = Run({"info", file});
    EXPECT_EQ(r.code, 0) << r.err;
    const std::string expected =
        "chunkId: 0x39000\nchunkSize: 72\nversion: 16\nentryCount: 3\ntableOffset: 16\n"
        "tablePos: 24\npoolPos: 48\nfileSize: 72\nLabels.bin: no\ncharacter table: none\n";
    EXPECT_EQ(r.out, expected);

    Write("Labels.bin", Example().Build());
    Write("table.txt", Bytes("94\t64\t#\n"));
    r = Run({"--table", "table.txt", "info", file});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_CONTAINS(r.out, "Labels.bin: yes\ncharacter table: table.txt (1 pairs)\n");
}

TEST_F(LexinorCli, RefusedFilesFailWithTheirUiText) {
    auto notLanguage = Example();
    notLanguage.chunkId = 0x1234;
    const struct {
        std::string path;
        const char* text;
    } cases[] = {{dir.File("missing.bin"), "text of Error_InvalidSize"},
                 {Write("other.bin", notLanguage.Build()), "text of Error_NotSupported"}};
    for (const auto& c : cases) {
        for (const char* command : {"info", "verify"}) {
            const Result r = Run({command, c.path});
            EXPECT_EQ(r.code, 1) << command << " " << c.path;
            EXPECT_CONTAINS(r.err, c.text);
        }
    }
    const Result table = Run({"--table", "no such table.txt", "info", dir.File("missing.bin")});
    EXPECT_EQ(table.code, 1);
    EXPECT_CONTAINS(table.err, "no such table.txt");
}

// Files far larger than the program can hold: judged by their header, and a good header of a
// file that cannot be held gives the open failure's text, never an exception. A 32-bit program
// cannot allocate 2 GiB - 1 bytes; none allocates 2 GiB or more.
TEST_F(LexinorCli, FilesTooLargeToHoldAreRefusedWithTheirUiText) {
    auto notLanguage = Example();
    notLanguage.chunkId = 0x1234;
    const uint64_t kTwoGiB = uint64_t{1} << 31;
    struct Case {
        std::vector<uint8_t> head;
        uint64_t size;
        const char* text;
    };
    std::vector<Case> cases = {{notLanguage.Build(), 3 * kTwoGiB, "text of Error_NotSupported"},
                               {Example().Build(), kTwoGiB, "text of Error_InvalidSize"},
                               {Example().Build(), 3 * kTwoGiB, "text of Error_InvalidSize"}};
    if (sizeof(void*) == 4) {
        cases.push_back({Example().Build(), kTwoGiB - 1, "text of Error_InvalidSize"});
    }
    for (const auto& c : cases) {
        const std::string path = Write("big.bin", c.head);
        std::filesystem::resize_file(path, c.size);
        const Result r = Run({"info", path});
        EXPECT_EQ(r.code, 1) << c.size;
        EXPECT_CONTAINS(r.err, c.text);
    }
    // A text file too large to hold: the import's own failure, and nothing saved.
    const std::vector<uint8_t> original = Example().Build();
    const std::string file = Write("lang.bin", original);
    const std::string in = Write("in.txt", Bytes("1\t1a2b\tA\r\n"));
    std::filesystem::resize_file(in, sizeof(void*) == 4 ? kTwoGiB - 1 : kTwoGiB);
    const Result r = Run({"import", file, in});
    EXPECT_EQ(r.code, 1);
    EXPECT_CONTAINS(r.err, "text of Error_LoadingTextFailed");
    if (sizeof(void*) == 4) {
        // Within the bound of a whole file, but no room for it.
        EXPECT_CONTAINS(r.err, "in.txt: too large to be handled in memory");
    }
    EXPECT_EQ(ReadBytes(file), original);
}

// 260 KB whose 20,000 entries all point at one 100 KB text would list 2 GB: refused by every
// command that opens it, before any of it is held, and nothing is written.
TEST_F(LexinorCli, AFileWhoseSharedTextsWouldExplodeIsRefused) {
    test::LanguageFixture shared;
    shared.hashes.assign(20000, 1);
    shared.texts = {std::string(100 * 1024, 'x')};
    const std::vector<uint8_t> original = shared.Build();
    const std::string file = Write("x.bin", original);
    const std::vector<std::vector<std::string>> commands = {
        {"set", file, "1", "x"}, {"verify", file}, {"find", file, "x"}, {"export", file, "-"}};
    for (const auto& args : commands) {
        const Result r = Run(args);
        EXPECT_EQ(r.code, 1) << args[0];
        EXPECT_CONTAINS(r.err, "text of Error_InvalidSize");
        EXPECT_EQ(r.out, "") << args[0];
    }
    EXPECT_EQ(ReadBytes(file), original);
    EXPECT_FALSE(std::filesystem::exists(file + ".bak"));
}

// An output that is one of the command's inputs, by any name, is refused before anything is
// read or written; OUT = TRANSLATED of a merge is the one documented exception (with a .bak).
TEST_F(LexinorCli, AnOutputNeverLandsOnAnInput) {
    auto updatedFixture = Example();
    updatedFixture.texts[0] = "Begin";
    const std::string file = Write("F.bin", Example().Build());
    const std::string updated = Write("New.bin", updatedFixture.Build());
    const std::string labels = Write("Labels.bin", Example().Build());
    const std::string out = dir.File("M.bin");
    // The same file under a second name.
    const std::string alias = dir.File("alias.bin");
    std::filesystem::create_hard_link(file, alias);
    const std::string table = Write("table.txt", Bytes("94\t64\t#\n"));
    const std::vector<std::string> names = {file, updated, labels, table};
    std::vector<std::vector<uint8_t>> before;
    for (const auto& name : names) {
        before.push_back(ReadBytes(name));
    }
    const std::vector<std::vector<std::string>> cases = {
        {"export", file, file},
        {"export", file, alias},
        {"export", file, labels},
        {"export", "--format", "po", file, file},
        {"export", "--format", "pot", file, labels},
        {"export", "--format", "po", "--source", updated, file, updated},
        {"merge", file, updated, updated},
        {"merge", file, updated, out, "--report", file},
        {"merge", file, updated, out, "--report", alias},
        {"merge", file, updated, out, "--report", updated},
        {"merge", file, updated, out, "--report", out},
        {"merge", file, updated, file, "--report", file},
        {"merge", file, updated, out, "--base", updated, "--report", labels},
        // The character table is read too.
        {"--table", table, "export", file, table},
        {"--table", table, "export", "--format", "po", file, table},
        {"--table", table, "merge", file, updated, table},
        {"--table", table, "merge", file, updated, out, "--report", table},
    };
    for (const auto& args : cases) {
        std::string line;
        for (const auto& arg : args) {
            line += " " + arg;
        }
        const Result r = Run(args);
        EXPECT_EQ(r.code, 1) << line;
        EXPECT_CONTAINS(r.err, "the same file as the ");
        EXPECT_EQ(r.out, "") << line;
        for (std::size_t k = 0; k < names.size(); ++k) {
            EXPECT_EQ(ReadBytes(names[k]), before[k]) << line << ": " << names[k];
        }
        EXPECT_FALSE(std::filesystem::exists(out)) << line;
    }
    // The documented exception: the merge replaces TRANSLATED and keeps it as the backup.
    const Result merged = Run({"merge", file, updated, alias});
    EXPECT_EQ(merged.code, 0) << merged.err;
    EXPECT_EQ(ReadBytes(alias + ".bak"), before[0]);
}

// A long line quoted in a message is cut to a short prefix, and a message that quotes
// nothing of the line stays short as well.
TEST_F(LexinorCli, MessagesQuoteOnlyAPrefixOfALongText) {
    const std::string file = Write("lang.bin", Example().Build());
    const std::string longText(100000, 'y');
    const std::string text = Write("in.txt", Bytes(longText + "\tlabel\ttext\r\n"));
    const std::string po = Write(
        "in.po", Bytes("msgid \"\"\nmsgstr \"\"\n\nmsgctxt \"" + longText +
                       "\"\nmsgid \"a\"\nmsgstr \"b\"\n"));
    // Each error of the PO reader, on a line of a megabyte.
    const std::string mb(1 << 20, 'y');
    const std::string poErrors[] = {
        "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=" + mb + "\\n\"\n",
        mb + "\n",
        "msgid \"a\" " + mb + "\nmsgstr \"b\"\n",
        "msgid \"" + mb + "\nmsgstr \"b\"\n",
        "msgid \"" + mb + "\\q\"\nmsgstr \"b\"\n",
        "msgid \"a\"\nmsgid_plural \"" + mb + "\"\n",
        "\"" + mb + "\"\n",
    };
    struct Case {
        std::vector<std::string> args;
        bool quotes;  // the message quotes the long text
        int code = 1;
    };
    // A command line holds far less than a file: 1000 bytes.
    const std::string longArg = longText.substr(0, 1000);
    std::vector<Case> cases = {
        {{"import", file, text}, true},
        {{"import", "--format", "po", file, po}, true},
        {{"set", file, longArg, "x"}, true},
        // Usage errors: the tool's own words, and the parser's.
        {{longArg, file}, true, 2},
        {{"info", file, longArg}, true, 2},
        {{"--encoding", longArg, "info", file}, true, 2},
    };
    for (std::size_t k = 0; k < std::size(poErrors); ++k) {
        const std::string name = "error" + std::to_string(k) + ".po";
        cases.push_back({{"import", "--format", "po", file, Write(name, Bytes(poErrors[k]))},
                         k == 0});
    }
    for (const Case& c : cases) {
        const Result r = Run(c.args);
        const std::string& last = c.args.back();
        EXPECT_EQ(r.code, c.code) << last;
        if (c.quotes) {
            EXPECT_NE(r.err.find(std::string(64, 'y') + "..."), std::string::npos)
                << last << ": " << r.err.substr(0, 400);
        }
        EXPECT_LT(r.err.size(), 400u) << last << ": " << r.err.substr(0, 400);
    }
    EXPECT_EQ(ReadBytes(file), Example().Build());
}

TEST_F(LexinorCli, ErrorsNameTheFileAndTheSystemsReason) {
#ifdef _WIN32
    const std::string missing = SystemErrorText(2);  // ERROR_FILE_NOT_FOUND
    const std::string folder = SystemErrorText(5);   // ERROR_ACCESS_DENIED
#else
    const std::string missing = "No such file or directory";
    const std::string folder = "Is a directory";
#endif
    const std::string file = Write("lang.bin", Example().Build());
    std::filesystem::create_directory(dir.File("folder"));
    const struct {
        std::vector<std::string> args;
        std::string expected;
    } cases[] = {
        {{"info", dir.File("missing.bin")},
         dir.File("missing.bin") + ": " + missing + " (text of Error_InvalidSize)"},
        {{"info", dir.File("folder")},
         dir.File("folder") + ": " + folder + " (text of Error_InvalidSize)"},
        {{"import", file, dir.File("missing.txt")},
         dir.File("missing.txt") + ": " + missing + " (text of Error_LoadingTextFailed)"},
        {{"--table", dir.File("folder"), "info", file}, dir.File("folder") + ": " + folder},
    };
    for (const auto& c : cases) {
        const Result r = Run(c.args);
        EXPECT_EQ(r.code, 1) << c.expected;
        EXPECT_CONTAINS(r.err, c.expected);
    }
}

#ifndef _WIN32
// A folder that even root cannot add a file to makes the save's replace fail.
TEST_F(LexinorCli, AFailedSaveNamesTheFileAndTheSystemsReason) {
    std::filesystem::create_directory(dir.File("locked"));
    const std::vector<uint8_t> original = Example().Build();
    const std::string file = Write("locked/lang.bin", original);
    if (std::system(("chattr +i " + ShellQuoted(dir.File("locked")) + " 2>/dev/null").c_str()) !=
        0) {
        GTEST_SKIP() << "no chattr here";
    }
    const Result r = Run({"set", file, "1", "new"});
    static_cast<void>(std::system(("chattr -i " + ShellQuoted(dir.File("locked"))).c_str()));
    EXPECT_EQ(r.code, 1);
    EXPECT_CONTAINS(r.err, file + ": " + SystemErrorText(EPERM) + " (text of Error_SaveFailed)");
    EXPECT_EQ(ReadBytes(file), original);
}
#endif

TEST_F(LexinorCli, ExportWritesTheFileOrStandardOutputAndWarnsAboutSeparators) {
    const std::string file = Write("lang.bin", Example().Build());
    Result r = Run({"export", file, dir.File("out.txt")});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "text of Info_TextSaveOK\n");
    const std::string text = "1\t1a2b\tStart\r\n2\t9f3e0c41\tOptions\r\n3\tff\tQuit game\r\n";
    EXPECT_EQ(AsText(ReadBytes(dir.File("out.txt"))), text);

    r = Run({"export", file, "-"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, text);
    EXPECT_TRUE(r.err.empty()) << r.err;

    auto odd = Example();
    odd.texts = {"with\ttab", "fine", "with\rcr"};
    r = Run({"export", Write("odd.bin", odd.Build()), "-"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_CONTAINS(r.err, "ID 1: the text holds a TAB");
    EXPECT_CONTAINS(r.err, "ID 3: the text holds a CR");
    EXPECT_EQ(r.err.find("ID 2"), std::string::npos);

    r = Run({"export", file, dir.File("no folder/out.txt")});
    EXPECT_EQ(r.code, 1);
    EXPECT_CONTAINS(r.err, "text of Error_SaveFailed");
}

TEST_F(LexinorCli, ImportSavesWithABackupFromAFileOrStandardInput) {
    const std::vector<uint8_t> original = Example().Build();
    const std::string file = Write("lang.bin", original);
    // Rows in another order: each meets its entry by ID.
    Write("in.txt", Bytes("3\tff\tKoniec\r\n1\t1a2b\tStart gry\r\n2\t9f3e0c41\tOpcje\r\n"));
    Result r = Run({"import", file, dir.File("in.txt")});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "text of Info_LoadingTextOK text of Info_EntriesChanged: 3\ntext of Info_SaveOK\n");
    EXPECT_EQ(TextsOf(ReadBytes(file)), (std::vector<std::string>{"Start gry", "Opcje", "Koniec"}));
    EXPECT_EQ(ReadBytes(file + ".bak"), original);

    // --partial: the entries without a line keep their texts; a line for no entry is counted.
    r = Run({"import", "--partial", file, "-"}, "1\t1a2b\tA\r\n7\tx\tnowhere\r\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_CONTAINS(r.out, "text of Info_EntriesChanged: 1, text of Info_RowsNotUsed: 1\n");
    EXPECT_EQ(TextsOf(ReadBytes(file)), (std::vector<std::string>{"A", "Opcje", "Koniec"}));
}

// The table of import files through lexinor-cli import, strict.
TEST_F(LexinorCli, ImportCasesAreStrict) {
    const std::vector<uint8_t> original = test::ImportDocument().Build();
    for (const test::ImportCase& c : test::ImportCases()) {
        const std::string file = Write("lang.bin", original);
        std::filesystem::remove(file + ".bak");
        std::filesystem::remove(dir.File("in.txt"));
        if (c.file) {
            Write("in.txt", Bytes(*c.file));
        }
        std::vector<std::string> args = {"import"};
        args.insert(args.end(), c.cliOptions.begin(), c.cliOptions.end());
        args.insert(args.end(), {file, dir.File("in.txt")});
        const Result r = Run(args);
        EXPECT_EQ(r.code, c.cliExit) << c.name << ": " << r.err;
        EXPECT_CONTAINS(r.err, c.cliMessage);
        EXPECT_EQ(TextsOf(ReadBytes(file)), c.cliTexts) << c.name;
        // A failed import writes nothing at all.
        EXPECT_EQ(test::Exists(file + ".bak"), c.cliExit == 0) << c.name;
        if (c.cliExit != 0) {
            EXPECT_EQ(ReadBytes(file), original) << c.name;
            EXPECT_CONTAINS(r.err, "nothing was saved");
        }
    }
}

TEST_F(LexinorCli, DryRunPrintsEachChangeAndWritesNothing) {
    auto f = Example();
    f.texts = {"Start", "tab\there", "Quit game"};
    const std::vector<uint8_t> original = f.Build();
    const std::string file = Write("lang.bin", original);
    const std::string in = "1\t1a2b\tStart\r\n2\t9f3e0c41\ttwo\nlines \\ ok\r\n3\tff\tEnd\r\n";
    Result r = Run({"import", "--dry-run", file, "-"}, in);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "2\t9f3e0c41\ttab\\there\ttwo\\nlines \\\\ ok\n"
              "3\tff\tQuit game\tEnd\n");
    EXPECT_EQ(ReadBytes(file), original);
    EXPECT_FALSE(test::Exists(file + ".bak"));

    // What the import would refuse, the dry run refuses too.
    r = Run({"import", "--dry-run", file, "-"}, "1\t1a2b\tStart\r\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_CONTAINS(r.err, "no line gives entry ID 2");
    EXPECT_TRUE(r.out.empty());
}

// A listing far longer than one piece of output, from a file whose lines run backwards: every
// change once, in entry order.
TEST_F(LexinorCli, DryRunListsManyChangesInEntryOrder) {
    constexpr uint32_t kEntries = 3000;
    test::LanguageFixture f;
    std::string in;
    std::string expected;
    for (uint32_t i = 0; i < kEntries; ++i) {
        f.hashes.push_back(0x1000 + i);
        f.texts.push_back("text number " + std::to_string(i) + " as it stands in the file");
    }
    for (uint32_t i = kEntries; i-- > 0;) {
        char hash[16];
        std::snprintf(hash, sizeof hash, "%x", static_cast<unsigned>(0x1000 + i));
        in += std::to_string(i + 1) + "\t" + hash + "\tchanged " + std::to_string(i) + "\r\n";
        expected.insert(0, std::to_string(i + 1) + "\t" + hash + "\t" + f.texts[i] + "\tchanged " +
                               std::to_string(i) + "\n");
    }
    const std::string file = Write("lang.bin", f.Build());
    const Result r = Run({"import", "--dry-run", file, "-"}, in);
    EXPECT_EQ(r.code, 0) << r.err;
    ASSERT_GT(r.out.size(), std::size_t{2} << 16);
    EXPECT_EQ(r.out, expected);
}

// An import or set that changes no text saves nothing, so the .bak keeps the older file.
TEST_F(LexinorCli, NoOpImportAndSetSaveNothing) {
    const std::vector<uint8_t> original = Example().Build();
    const std::string file = Write("lang.bin", original);
    const std::vector<uint8_t> olderBackup = Bytes("the older file");
    Write("lang.bin.bak", olderBackup);
    Result r = Run({"export", file, dir.File("same.txt")});
    ASSERT_EQ(r.code, 0) << r.err;

    r = Run({"import", file, dir.File("same.txt")});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_CONTAINS(r.out, "No text changed; " + file + " was not saved.");
    r = Run({"set", file, "2", "Options"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_CONTAINS(r.out, "was not saved");
    EXPECT_EQ(ReadBytes(file), original);
    EXPECT_EQ(ReadBytes(file + ".bak"), olderBackup);
}

TEST_F(LexinorCli, Utf8TextFilesAreConvertedThroughTheCodePage) {
    auto f = Example();
    f.texts = {
        "Zako\xF1"
        "cz",
        "\xA3\xF3"
        "d\x9F",
        "plain"};  // cp1250: Zakończ, Łódź
    const std::vector<uint8_t> original = f.Build();
    const std::string file = Write("lang.bin", original);
    Result r = Run({"export", "--encoding", "utf-8", "--codepage", "1250", file, "-"});
    EXPECT_EQ(r.code, 0) << r.err;
    const std::string utf8 =
        "1\t1a2b\tZako\xC5\x84"
        "cz\r\n2\t9f3e0c41\t\xC5\x81\xC3\xB3"
        "d\xC5\xBA\r\n3\tff\tplain\r\n";
    EXPECT_EQ(r.out, utf8);

    // The same file read back changes nothing; with a byte-order mark too.
    r = Run({"import", "--encoding", "UTF-8", "--codepage", "1250", file, "-"},
            "\xEF\xBB\xBF" + utf8);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_CONTAINS(r.out, "No text changed");

    // Code page 1252 has no L with stroke: refused, naming the line's entry and the character.
    r = Run({"import", "--encoding", "utf-8", file, "-"}, utf8);
    EXPECT_EQ(r.code, 1);
    EXPECT_CONTAINS(r.err, "line 1 (ID 1): U+0144 (\xC5\x84) is not in code page 1252");
    r = Run({"import", "--encoding", "utf-8", file, "-"}, "1\t1a2b\tbad \xF1\r\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_CONTAINS(r.err, "line 1 (ID 1): not UTF-8");
    EXPECT_EQ(ReadBytes(file), original);

    // A byte that has no character in the code page is refused by the export.
    auto hole = Example();
    hole.texts = {"ok", "ok", "bad \x81"};
    const std::string holeFile = Write("hole.bin", hole.Build());
    r = Run({"export", "--encoding", "utf-8", holeFile, dir.File("out.txt")});
    EXPECT_EQ(r.code, 1);
    EXPECT_CONTAINS(r.err,
                    "line 3 (ID 3) of the export: byte 0x81 has no character in code page 1252");
    EXPECT_FALSE(test::Exists(dir.File("out.txt")));

    // The options are checked as usage.
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"export", "--codepage", "1250", file, "-"},
          std::vector<std::string>{"export", "--encoding", "utf-16", file, "-"},
          std::vector<std::string>{"import", "--encoding", "utf-8", "--codepage", "437", file,
                                   "-"}}) {
        r = Run(bad);
        EXPECT_EQ(r.code, 2) << bad[1] << " " << bad[2];
    }
}

// A text file longer than the part the conversion takes at a time: the lines on both sides of
// a part's end convert whole, and a problem beyond it is named by its line and by its byte in
// the whole text.
TEST_F(LexinorCli, Utf8TextFilesLongerThanOnePartConvertWhole) {
    auto f = Example();
    f.texts = {"a", "b", "c"};
    const std::string file = Write("lang.bin", f.Build());
    std::string longUtf8;
    std::string longCodePage;
    for (int i = 0; i < 700'000; ++i) {
        longUtf8 += "\xC5\x84";
        longCodePage += '\xF1';
    }
    const std::string head = "1\t1a2b\t" + longUtf8 +
                             "\r\n2\t9f3e0c41\t\xC5\x81\xC3\xB3"
                             "d\xC5\xBA\r\n";
    const std::vector<std::string> import = {"import", "--encoding", "utf-8", "--codepage",
                                             "1250",   file,         "-"};
    Result r = Run(import, head + "3\tff\tbad \xF1\r\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_CONTAINS(r.err, "line 3 (ID 3): not UTF-8 (byte " + std::to_string(head.size() + 10) +
                               " of the text)");
    r = Run(import, head + "3\tff\tbad \xE2\x82\xAC\r\n");
    EXPECT_EQ(r.code, 0) << r.err;  // the euro sign is in code page 1250
    r = Run({"export", file, "-"});
    EXPECT_EQ(r.out, "1\t1a2b\t" + longCodePage +
                         "\r\n2\t9f3e0c41\t\xA3\xF3"
                         "d\x9F\r\n3\tff\tbad \x80\r\n");
}

// Exports far longer than one piece of what is written at a time: whole and in order, and a
// text refused near the end leaves the target as it was, nothing on standard output, and no
// file beside it.
TEST_F(LexinorCli, ExportsLongerThanOnePieceAreWholeOrNotWrittenAtAll) {
    constexpr int kEntries = 6000;
    test::LanguageFixture f;
    std::string expected;
    for (int i = 0; i < kEntries; ++i) {
        f.hashes.push_back(0x1000u + static_cast<uint32_t>(i));
        f.texts.push_back("text " + std::to_string(i) + std::string(150, 'x'));
        char hash[16];
        std::snprintf(hash, sizeof hash, "%x", f.hashes.back());
        expected += std::to_string(i + 1) + "\t" + hash + "\t" + f.texts.back() + "\r\n";
    }
    const std::string good = Write("good.bin", f.Build());
    for (const char* encoding : {"cp", "utf-8"}) {
        SCOPED_TRACE(encoding);
        std::vector<std::string> args = {"export", good};
        if (std::string(encoding) == "utf-8") {
            args.insert(args.begin() + 1, {"--encoding", "utf-8"});
        }
        args.push_back(dir.File("out.txt"));
        EXPECT_EQ(Run(args).code, 0);
        EXPECT_EQ(AsText(ReadBytes(dir.File("out.txt"))), expected);
        args.back() = "-";
        EXPECT_EQ(Run(args).out, expected);
    }
    Result r = Run({"export", "--format", "po", good, dir.File("out.po")});
    EXPECT_EQ(r.code, 0) << r.err;
    const std::string po = AsText(ReadBytes(dir.File("out.po")));
    EXPECT_EQ(Run({"export", "--format", "po", good, "-"}).out, po);
    for (const int i : {0, kEntries - 1}) {
        EXPECT_CONTAINS(po, "msgstr \"" + f.texts[static_cast<std::size_t>(i)] + "\"\n");
    }

    // A source that differs in a trailing line feed: warned about once, wherever the PO goes.
    test::LanguageFixture original = f;
    original.texts[kEntries - 11] += "\n";
    const std::string source = Write("source.bin", original.Build());
    r = Run({"export", "--format", "po", "--source", source, good, dir.File("out.po")});
    const std::string warning = "warning: ID 5990: the text and its source differ";
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_CONTAINS(r.err, warning);
    EXPECT_EQ(r.err.find(warning), r.err.rfind(warning)) << r.err;
    const Result toStdout = Run({"export", "--format", "po", "--source", source, good, "-"});
    EXPECT_EQ(toStdout.err, r.err);
    EXPECT_EQ(toStdout.out, AsText(ReadBytes(dir.File("out.po"))));
    // A target that cannot be written is named after the warning.
    std::filesystem::create_directory(dir.File("po folder"));
    r = Run({"export", "--format", "po", "--source", source, good, dir.File("po folder")});
    EXPECT_EQ(r.code, 1);
    EXPECT_LT(r.err.find(warning), r.err.find("text of Error_SaveFailed")) << r.err;

    f.texts[kEntries - 10] = "bad \x81";
    const std::string bad = Write("bad.bin", f.Build());
    const std::vector<std::vector<std::string>> refused = {{"export", "--encoding", "utf-8", bad},
                                                           {"export", "--format", "po", bad},
                                                           {"export", "--format", "pot", bad}};
    const std::string why = "byte 0x81 has no character in code page 1252";
    WriteBytes(dir.File("target"), Bytes("precious"));
    std::filesystem::create_directory(dir.File("folder"));
    const auto before = std::distance(std::filesystem::directory_iterator(dir.Path()), {});
    for (const auto& command : refused) {
        SCOPED_TRACE(command[2]);
        for (const char* target : {"target", "-", "folder"}) {
            SCOPED_TRACE(target);
            std::vector<std::string> args = command;
            args.push_back(std::string(target) == "-" ? "-" : dir.File(target));
            r = Run(args);
            EXPECT_EQ(r.code, 1);
            // The refusal comes first, even where the file could not have been written.
            EXPECT_CONTAINS(r.err, "ID 5991");
            EXPECT_CONTAINS(r.err, why);
            EXPECT_EQ(r.err.find("Error_SaveFailed"), std::string::npos) << r.err;
            EXPECT_TRUE(r.out.empty());
            EXPECT_EQ(AsText(ReadBytes(dir.File("target"))), "precious");
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), before);
            EXPECT_TRUE(std::filesystem::is_empty(dir.File("folder")));
        }
    }
}

TEST_F(LexinorCli, FindTsvEscapesAndExitsOneWithoutAMatch) {
    auto f = Example();
    f.texts = {"Start\there", "Options", "Restart\r\nnow"};
    const std::string file = Write("lang.bin", f.Build());
    Result r = Run({"find", "--tsv", file, "start"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "1\t1a2b\tStart\\there\n3\tff\tRestart\\r\\nnow\n");

    r = Run({"find", "--tsv", file, "nothing like it"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.out.empty());
    r = Run({"find", file, "nothing like it"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "text of RecordsFound 0\r\n\r\n");
}

TEST_F(LexinorCli, TableIsLookedForInTheCurrentFolderFirst) {
    const std::string file = Write("lang.bin", Example().Build());
    Write("table.txt", Bytes("94\t64\t#\n"));
    std::filesystem::create_directory(dir.File("work"));
    workingFolder = dir.File("work");
    // Beside the program only.
    Result r = Run({"--table", "table.txt", "info", file});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_CONTAINS(r.out, "character table: table.txt (1 pairs)");
    // In the current folder too: that one wins.
    WriteBytes(dir.File("work/table.txt"), Bytes("94\t64\t#\n95\t65\t#\n"));
    r = Run({"--table", "table.txt", "info", file});
    EXPECT_CONTAINS(r.out, "character table: table.txt (2 pairs)");
}

TEST_F(LexinorCli, FailedImportSavesNothing) {
    const std::vector<uint8_t> original = Example().Build();
    const std::string file = Write("lang.bin", original);
    const Result r = Run({"import", file, dir.File("missing.txt")});
    EXPECT_EQ(r.code, 1);
    EXPECT_CONTAINS(r.err, "text of Error_LoadingTextFailed");
    EXPECT_EQ(ReadBytes(file), original);
    EXPECT_FALSE(test::Exists(file + ".bak"));
}

TEST_F(LexinorCli, SetChangesOneEntryThroughTheCharacterTable) {
    const std::vector<uint8_t> original = Example().Build();
    const std::string file = Write("lang.bin", original);
    // The game's '^' shows as '@'.
    Write("table.txt", Bytes("94\t64\t#\n"));
    Configure("ENG", "table.txt");
    Result r = Run({"set", file, "2", "Mail @ home"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(TextsOf(ReadBytes(file)),
              (std::vector<std::string>{"Start", "Mail ^ home", "Quit game"}));
    EXPECT_EQ(ReadBytes(file + ".bak"), original);

    r = Run({"set", file, "3", "tab\there"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_CONTAINS(r.err, "warning: ID 3: the text holds a TAB");

    const std::vector<uint8_t> saved = ReadBytes(file);
    r = Run({"set", file, "9", "x"});
    EXPECT_EQ(r.code, 1);
    EXPECT_CONTAINS(r.err, "no entry with ID 9");
    EXPECT_EQ(ReadBytes(file), saved);
}

#ifndef _WIN32
// Arguments reach a POSIX program as the terminal's bytes: UTF-8 ones are taken as they are,
// with a warning, and code page bytes without one.
TEST_F(LexinorCli, ArgumentsThatReadAsUtf8AreTakenWithAWarning) {
    const std::string file = Write("lang.bin", Example().Build());
    const struct {
        std::vector<std::string> args;
        bool warns;
    } cases[] = {
        {{"set", file, "2", "d\xc5\xbawi\xc4\x99k"}, true},
        {{"set", file, "2", "d\x9fwi\xeak"}, false},  // code page 1250, not UTF-8
        {{"set", file, "2", "plain"}, false},
        {{"find", file, "d\xc5\xba"}, true},
        {{"find", file, "Start"}, false},
    };
    for (const auto& c : cases) {
        const Result r = Run(c.args);
        EXPECT_EQ(r.err.find("reads as UTF-8") != std::string::npos, c.warns) << c.args[3] << r.err;
        if (c.args[0] == "set") {
            EXPECT_EQ(r.code, 0) << r.err;
            EXPECT_EQ(TextsOf(ReadBytes(file))[1], c.args[3]);
        }
    }
}
#endif

TEST_F(LexinorCli, FindPrintsTheResultInTheConfiguredLanguage) {
    const std::string file = Write("lang.bin", Example().Build());
    Result r = Run({"find", file, "s"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "text of RecordsFound 2\r\n\r\n1\tStart\r\n\r\n2\tOptions\r\n\r\n");

    Configure("POL", "");
    r = Run({"find", file, "QUIT"});
    EXPECT_EQ(r.out, "tekst RecordsFound 1\r\n\r\n3\tQuit game\r\n\r\n");
    r = Run({"find", file, ""});
    EXPECT_EQ(r.out, "Empty text.");
}

TEST_F(LexinorCli, VerifyNamesTheFirstEntryThatCannotPassThroughText) {
    auto f = Example();
    f.texts = {"Start", std::string(5000, 'x'), "two\nlines"};
    Result r = Run({"verify", Write("good.bin", f.Build())});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_CONTAINS(r.out, "all 3 entries");

    f.texts = {"Start", "left\tright", "back\rslash"};
    const std::vector<uint8_t> bad = f.Build();
    const std::string badFile = Write("bad.bin", bad);
    r = Run({"verify", badFile});
    EXPECT_EQ(r.code, 1);
    EXPECT_CONTAINS(r.err, "entry 2 differs: its text holds a TAB");
    EXPECT_EQ(ReadBytes(badFile), bad);
    EXPECT_FALSE(test::Exists(badFile + ".bak"));

    auto empty = Example();
    empty.hashes = {};
    empty.texts = {};
    r = Run({"verify", Write("empty.bin", empty.Build())});
    EXPECT_EQ(r.code, 1);
    EXPECT_CONTAINS(r.err, "text of Error_ProcFailedSize");

    auto labels = Example();
    labels.texts = {"Start", "Opt\r\tions", "Quit"};
    Write("Labels.bin", labels.Build());
    r = Run({"verify", dir.File("good.bin")});
    EXPECT_EQ(r.code, 1);
    EXPECT_CONTAINS(r.err,
                    "entry 2 differs: its label holds a TAB and a CR, which shifts the text on its "
                    "line");
}

// The few Polish letters of these tests, from UTF-8 to code page 1250: the form a file
// holds them in, and the form the program takes and prints without --encoding.
std::string Cp1250(std::string text) {
    const std::pair<const char*, char> letters[] = {{"\xC5\xBA", '\x9F'}, {"\xC4\x99", '\xEA'},
                                                    {"\xC5\x84", '\xF1'}, {"\xC3\xB3", '\xF3'},
                                                    {"\xC5\x81", '\xA3'}, {"\xC4\x85", '\xB9'}};
    for (const auto& [utf8, cp] : letters) {
        for (std::size_t at; (at = text.find(utf8)) != std::string::npos;) {
            text.replace(at, 2, 1, cp);
        }
    }
    return text;
}

// --encoding utf-8 before or after the command: text arguments are taken into the code page
// and every text printed comes out in UTF-8; without it, the same bytes pass as they are. The
// UTF-8 arguments are given as characters: on Windows through the wide command line, since the
// ANSI code page lacks most of these letters.
TEST_F(LexinorCli, GlobalEncodingConvertsArgumentsAndPrintedTexts) {
    auto pl = Example();
    pl.texts = {Cp1250("Ustawienia d\xC5\xBAwi\xC4\x99ku"),
                Cp1250("Zako\xC5\x84"
                       "cz"),
                Cp1250("Wyjd\xC5\xBA z gry")};
    auto en = Example();
    en.hashes = {0x1a2b, 0x9f3e0c41, 0x77};
    en.texts = {"Sound settings", "Quit", "Online"};
    const std::string plFile = Write("pl.bin", pl.Build());
    const std::string enFile = Write("en.bin", en.Build());
    // A UI text of lang.ini in the code page too.
    std::string pol = "[POL]\r\nRecordsFound=" + Cp1250("Znaleziono wpis\xC3\xB3w:") + "\r\n";
    pol += "Info_SaveOK=" +
           Cp1250(
               "Zapisano plik \xC5\x81\xC3\xB3"
               "d\xC5\xBA") +
           "\r\n";
    Write("lang.ini", Bytes(pol));
    Configure("POL", "");
    const std::string po =
        "msgctxt \"9f3e0c41\"\nmsgid \"Quit\"\nmsgstr \"Zako\xC5\x84"
        "cz gr\xC4\x99\"\n";

    // Arguments, standard input and outputs in UTF-8; without the option each is the code page
    // form, but a PO input, which is UTF-8 either way and then names its code page itself.
    const struct {
        std::vector<std::string> args;
        std::string in;
        bool inIsPo;
        int code;
        std::string out;
        std::string err;  // a part of standard error
    } cases[] = {
        {{"find", plFile, "d\xC5\xBAwi\xC4\x99k"},
         "",
         false,
         0,
         "Znaleziono wpis\xC3\xB3w: 1\r\n\r\n1\tUstawienia d\xC5\xBAwi\xC4\x99ku\r\n\r\n",
         ""},
        {{"find", "--tsv", plFile, "gry"}, "", false, 0, "3\tff\tWyjd\xC5\xBA z gry\n", ""},
        {{"diff", "--tsv", plFile, enFile},
         "",
         false,
         1,
         "changed\t1a2b\t1\t1\tUstawienia d\xC5\xBAwi\xC4\x99ku\tSound settings\n"
         "changed\t9f3e0c41\t2\t2\tZako\xC5\x84"
         "cz\tQuit\n"
         "added\t77\t\t3\t\tOnline\n"
         "removed\tff\t3\t\tWyjd\xC5\xBA z gry\t\n",
         ""},
        {{"merge", "--dry-run", plFile, enFile, dir.File("never.bin"), "--report", "-"},
         "",
         false,
         0,
         "merged: 2 translated, 1 to translate (1 new), 0 to review, 1 removed (dry run: nothing "
         "written)\n"
         "kind\tlabel\tupdated_id\ttranslated_id\tupdated_text\ttranslated_text\told_original_"
         "text\n"
         "new\t77\t3\t\tOnline\t\t\n"
         "removed\tff\t\t3\t\tWyjd\xC5\xBA z gry\t\n",
         ""},
        {{"import", "--dry-run", "--partial", plFile, "-"},
         "2\t9f3e0c41\tZako\xC5\x84"
         "cz gr\xC4\x99\r\n",
         false,
         0,
         "2\t9f3e0c41\tZako\xC5\x84"
         "cz\tZako\xC5\x84"
         "cz gr\xC4\x99\n",
         ""},
        {{"import", "--dry-run", "--partial", "--format", "po", plFile, "-"},
         po,
         true,
         0,
         "2\t9f3e0c41\tZako\xC5\x84"
         "cz\tZako\xC5\x84"
         "cz gr\xC4\x99\n",
         ""},
        // A message that quotes a text: an ID of the text file that names no entry.
        {{"import", plFile, "-"},
         "\xC5\x81\xC3\xB3"
         "d\xC5\xBA\t1a2b\tx\r\n",
         false,
         1,
         "",
         "line 1: ID \"\xC5\x81\xC3\xB3"
         "d\xC5\xBA\" is not an entry's number"},
        {{"export", plFile, "-"},
         "",
         false,
         0,
         "1\t1a2b\tUstawienia d\xC5\xBAwi\xC4\x99ku\r\n2\t9f3e0c41\tZako\xC5\x84"
         "cz\r\n"
         "3\tff\tWyjd\xC5\xBA z gry\r\n",
         ""},
    };
    // The option before the command, after it, or split: the command's --codepage serves the
    // global --encoding.
    enum class Place { Before, After, Split };
    for (const auto& c : cases) {
        for (const bool utf8 : {true, false}) {
            for (const Place place : {Place::Before, Place::After, Place::Split}) {
                std::vector<std::string> args = c.args;
                if (utf8) {
                    const bool after = place == Place::After;
                    args.insert(after ? args.end() : args.begin(), {"--encoding", "utf-8"});
                    args.insert(place == Place::Before ? args.begin() : args.end(),
                                {"--codepage", "1250"});
                } else {
                    for (std::string& arg : args) {
                        arg = Cp1250(arg);
                    }
                    if (c.inIsPo) {
                        args.insert(args.end(), {"--codepage", "1250"});
                    }
                }
                SCOPED_TRACE(c.args[0] +
                             (utf8 ? " utf-8, place " + std::to_string(static_cast<int>(place))
                                   : std::string(" as is")));
                const Result r = Run(args, utf8 || c.inIsPo ? c.in : Cp1250(c.in), utf8);
                EXPECT_EQ(r.code, c.code) << r.err;
                EXPECT_EQ(r.out, utf8 ? c.out : Cp1250(c.out));
                EXPECT_CONTAINS(r.err, utf8 ? c.err : Cp1250(c.err));
                if (!utf8) {
                    break;
                }
            }
        }
    }

    // set stores the code page's bytes, and says so in the UI language, converted.
    Result r = Run({"set", "--encoding", "utf-8", "--codepage", "1250", plFile, "2",
                    "Zako\xC5\x84"
                    "cz gr\xC4\x99"},
                   {}, true);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "Zapisano plik \xC5\x81\xC3\xB3"
              "d\xC5\xBA\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(TextsOf(ReadBytes(plFile))[1], Cp1250("Zako\xC5\x84"
                                                    "cz gr\xC4\x99"));
}

// A text argument the code page cannot hold, or that is not UTF-8, is refused by name and
// character; nothing is saved or searched.
TEST_F(LexinorCli, GlobalEncodingRefusesATextTheCodePageLacks) {
    const std::vector<uint8_t> original = Example().Build();
    const std::string file = Write("lang.bin", original);
    std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--encoding", "utf-8", "set", file, "1",
          "\xC5\x81\xC3\xB3"
          "d\xC5\xBA"},
         "lexinor-cli: TEXT: U+0141 (\xC5\x81) is not in code page 1252; " + file +
             " was not saved"},
        {{"--encoding", "utf-8", "--codepage", "1250", "find", file, "\xD0\xB6"},
         "lexinor-cli: QUERY: U+0436 (\xD0\xB6) is not in code page 1250"},
    };
#ifndef _WIN32
    // Only POSIX passes bytes that are no characters.
    cases.push_back({{"set", file, "1", "bad \xFF", "--encoding", "utf-8"},
                     "lexinor-cli: TEXT: not UTF-8 (byte 5); " + file + " was not saved"});
#endif
    for (const auto& [args, err] : cases) {
        const Result r = Run(args, {}, true);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_CONTAINS(r.err, err);
    }
    EXPECT_EQ(ReadBytes(file), original);
    EXPECT_FALSE(test::Exists(file + ".bak"));

    // The options are checked as usage, before or after the command.
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"--codepage", "1250", "find", file, "x"},
          std::vector<std::string>{"find", file, "x", "--encoding", "utf-16"},
          std::vector<std::string>{"--encoding", "utf-8", "--codepage", "437", "find", file,
                                   "x"}}) {
        EXPECT_EQ(Run(bad).code, 2) << bad[0] << " " << bad[1];
    }
}

}  // namespace
}  // namespace lexinor
