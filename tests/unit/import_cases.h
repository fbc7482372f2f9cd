#pragma once
// One table of text files imported into the same four-entry document, run both through the
// editor's import (List > Load from file, then File > Save) and through lexinor-cli import.
// Each row says what the texts are afterwards and what either side reports.

#include <optional>
#include <string>
#include <vector>

#include "tests/unit/language_fixture.h"

namespace lexinor::test {

inline LanguageFixture ImportDocument() {
    LanguageFixture f;
    f.hashes = {0x1a2b, 0x9f3e0c41, 0xff, 0x10};
    f.texts = {"Start", "Options", "Quit game", "Back"};
    return f;
}

inline const std::vector<std::string> kOriginalTexts = {"Start", "Options", "Quit game", "Back"};
inline const std::vector<std::string> kTranslatedTexts = {"Start gry", "Opcje", "Koniec gry",
                                                          "Wstecz"};

// The translated lines as the export writes them, without their line ends.
inline std::string ImportLine(int id) {
    static const char* const lines[] = {"1\t1a2b\tStart gry", "2\t9f3e0c41\tOpcje",
                                        "3\tff\tKoniec gry", "4\t10\tWstecz"};
    return lines[id - 1];
}

// The lines with the given IDs, each ended by end.
inline std::string ImportLines(const std::vector<int>& ids, const std::string& end = "\r\n") {
    std::string text;
    for (const int id : ids) {
        text += ImportLine(id) + end;
    }
    return text;
}

struct ImportCase {
    const char* name;
    std::optional<std::string> file;  // nullopt: the file does not exist
    // The editor: the texts saved after the import, and its status: an error key, or how
    // many entries changed and how many rows were not used.
    std::vector<std::string> editorTexts;
    const char* editorError;
    int changed;
    int rowsNotUsed;
    // lexinor-cli import, strict: exit code, a part of its message, and the texts in the file.
    int cliExit;
    const char* cliMessage;
    std::vector<std::string> cliTexts;
    std::vector<std::string> cliOptions = {};
};

inline std::vector<ImportCase> ImportCases() {
    const auto& T = kTranslatedTexts;
    const auto& O = kOriginalTexts;
    const std::vector<std::string> withoutSecond = {T[0], O[1], T[2], T[3]};
    return {
        {"complete", ImportLines({1, 2, 3, 4}), T, nullptr, 4, 0, 0, "", T},
        {"sorted_by_value", ImportLines({3, 2, 1, 4}), T, nullptr, 4, 0, 0, "", T},
        {"one_line_deleted", ImportLines({1, 3, 4}), withoutSecond, nullptr, 3, 0, 1,
         "no line gives entry ID 2", O},
        // A line without its text field is no way to empty a text.
        {"line_without_text", ImportLines({1}) + "2\t9f3e0c41\r\n" + ImportLines({3, 4}),
         withoutSecond, nullptr, 3, 1, 1, "line 2: no text field", O},
        {"two_lines_swapped", ImportLines({2, 1, 3, 4}), T, nullptr, 4, 0, 0, "", T},
        {"duplicate_id", ImportLines({1, 2}) + "2\t9f3e0c41\tDuplikat\r\n" + ImportLines({3, 4}), T,
         nullptr, 4, 1, 1, "line 3: ID 2 was given before, on line 2", O},
        {"id_beyond_entries", ImportLines({1, 2, 3, 4}) + "5\t0\tNadmiar\r\n", T, nullptr, 4, 1, 1,
         "line 5: ID \"5\" is not an entry's number (1 to 4)", O},
        {"cr_only", ImportLines({1, 2, 3, 4}, "\r"), O, nullptr, 0, 4, 1,
         "line 1 (ID 1): cut apart by a CR without LF", O},
        {"lf_only", ImportLines({1, 2, 3, 4}, "\n"), O, "Error_LoadingTextLineEnds", 0, 0, 1,
         "its lines end in LF, not in CR LF as the export writes them (give --lf to read them "
         "so, or convert them first, for example with unix2dos)",
         O},
        // lexinor-cli reads LF line ends as CR LF when told; a CR LF file keeps a text's LF.
        {"lf_only_with_lf",
         ImportLines({1, 2, 3, 4}, "\n"),
         O,
         "Error_LoadingTextLineEnds",
         0,
         0,
         0,
         "",
         T,
         {"--lf"}},
        {"cr_lf_with_lf",
         ImportLines({1, 2, 3}) + "4\t10\ttwo\nlines\r\n",
         {T[0], T[1], T[2], "two\nlines"},
         nullptr,
         4,
         0,
         0,
         "",
         {T[0], T[1], T[2], "two\nlines"},
         {"--lf"}},
        {"empty", std::string(), O, nullptr, 0, 0, 1, "no line gives entry ID 1 (nor 3 more", O},
        {"one_byte", std::string("7"), O, nullptr, 0, 1, 1, "line 1: no text field", O},
        // A line without TAB counts as not used wherever it stands, also after the last TAB,
        // where the reader does not read it; blank lines there ask for nothing.
        {"last_line_without_tab", ImportLines({1, 2, 3, 4}) + "stray words\r\n", T, nullptr, 4, 1,
         1, "line 5: no text field", O},
        {"last_line_without_tab_or_line_end", ImportLines({1, 2, 3, 4}) + "stray", T, nullptr, 4, 1,
         1, "line 5: no text field", O},
        {"lines_without_tab_inside_and_after",
         ImportLines({1}) + "junk\r\n" + ImportLines({2, 3, 4}) + "\r\nmore\r\njunk\r\n\r\n", T,
         nullptr, 4, 3, 1, "line 2: no text field", O},
        {"last_line_without_tab_partial",
         ImportLines({1, 2, 3, 4}) + "stray words\r\n",
         T,
         nullptr,
         4,
         1,
         0,
         "",
         T,
         {"--partial"}},
        {"blank_lines_after_the_last", ImportLines({1, 2, 3, 4}) + "\r\n\r\n", T, nullptr, 4, 0, 0,
         "", T},
        {"missing", std::nullopt, O, "Error_LoadingTextFailed", 0, 0, 1,
         "text of Error_LoadingTextFailed", O},
        {"byte_order_mark", "\xEF\xBB\xBF" + ImportLines({1, 2, 3, 4}), O, "Error_LoadingTextUtf8",
         0, 0, 1, "byte-order mark", O},
        // The editor cannot tell UTF-8 without a byte-order mark from code-page text, and
        // stores the bytes; lexinor-cli converts them when told.
        {"utf8_with_encoding",
         ImportLines({1, 2, 3}) + "4\t10\tWr\xC3\xB3\xC4\x87\r\n",
         {T[0], T[1], T[2], "Wr\xC3\xB3\xC4\x87"},
         nullptr,
         4,
         0,
         0,
         "",
         {T[0], T[1], T[2], "Wr\xF3\xE6"},
         {"--encoding", "utf-8", "--codepage", "1250"}},
    };
}

}  // namespace lexinor::test
