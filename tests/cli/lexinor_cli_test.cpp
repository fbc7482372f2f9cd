// lexinor-cli end to end: the built program, copied into a fresh folder with its own lang.ini
// and config.ini, run on generated language files; its files, output and exit codes checked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include "core/file_functions.h"
#include "core/language_file.h"
#include "editor/ini_file.h"
#include "lexinor_version.h"
#include "tests/unit/language_fixture.h"
#include "tests/unit/test_files.h"

namespace lexinor {
namespace {

using test::Bytes;
using test::ReadBytes;
using test::WriteBytes;

#ifdef _WIN32
constexpr const char* kProgram = "lexinor-cli.exe";
#else
constexpr const char* kProgram = "lexinor-cli";
#endif

std::string Quote(const std::string& arg) {
#ifdef _WIN32
    return std::string("\"").append(arg).append("\"");
#else
    std::string out = "'";
    for (const char c : arg) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
#endif
}

std::string AsText(const std::vector<uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

struct Result {
    int code = -1;
    std::string out;
    std::string err;
};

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
    Result Run(const std::vector<std::string>& args, const std::string& input = {}) {
        WriteBytes(dir.File("stdin.bin"), Bytes(input));
        std::string command = Quote(dir.File(kProgram));
        for (const auto& arg : args) {
            command.append(" ").append(Quote(arg));
        }
        command.append(" < ").append(Quote(dir.File("stdin.bin")));
        command.append(" > ").append(Quote(dir.File("stdout.bin")));
        command.append(" 2> ").append(Quote(dir.File("stderr.bin")));
        Result result;
#ifdef _WIN32
        // cmd /c drops the outer quotes of the whole line.
        result.code = std::system(("\"" + command + "\"").c_str());
#else
        const int status = std::system(command.c_str());
        result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
        result.out = AsText(ReadBytes(dir.File("stdout.bin")));
        result.err = AsText(ReadBytes(dir.File("stderr.bin")));
        return result;
    }

    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        WriteBytes(dir.File(name), bytes);
        return dir.File(name);
    }

    test::TempDir dir;
};

test::LanguageFixture Example() {
    test::LanguageFixture f;
    f.hashes = {0x1a2b, 0x9f3e0c41, 0xff};
    f.texts = {"Start", "Options", "Quit game"};
    return f;
}

std::vector<std::string> TextsOf(const std::vector<uint8_t>& bytes) {
    const LanguageFileView view(bytes);
    std::vector<std::string> texts;
    for (uint32_t i = 0; i < view.EntryCount(); ++i) {
        texts.emplace_back(view.Text(i));
    }
    return texts;
}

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
    // Rows in another order: the save puts them back by ID.
    Write("in.txt", Bytes("3\tff\tKoniec\r\n1\t1a2b\tStart gry\r\n2\t9f3e0c41\tOpcje\r\n"));
    Result r = Run({"import", file, dir.File("in.txt")});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "text of Info_SaveOK\n");
    EXPECT_EQ(TextsOf(ReadBytes(file)), (std::vector<std::string>{"Start gry", "Opcje", "Koniec"}));
    EXPECT_EQ(ReadBytes(file + ".bak"), original);

    r = Run({"import", file, "-"}, "1\t1a2b\tA\r\n2\t9f3e0c41\tB\r\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_CONTAINS(r.err, "2 rows read for 3 entries");
    EXPECT_EQ(TextsOf(ReadBytes(file)), (std::vector<std::string>{"A", "B", ""}));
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

    const std::vector<uint8_t> saved = ReadBytes(file);
    r = Run({"set", file, "9", "x"});
    EXPECT_EQ(r.code, 1);
    EXPECT_CONTAINS(r.err, "no entry with ID 9");
    EXPECT_EQ(ReadBytes(file), saved);
}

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
}

}  // namespace
}  // namespace lexinor
