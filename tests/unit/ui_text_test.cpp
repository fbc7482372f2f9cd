/*
 * Checks what the editor shows when a lang.ini lacks a text: a later key reads its English
 * fallback, while an original or unknown key reads the error string. The first two tests write
 * small ini files and look keys up through ReadUiText and the editor's GetUiText. The last one
 * compares the real lang.ini with kUiTextFallbacks in both directions, so a later key added to one
 * of them alone fails. EnglishOf takes its expected texts from that same table, so their wording
 * is checked in the last test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "editor/ini_file.h"
#include "editor/ui_text.h"
#include "tests/unit/editor_fixture.h"
#include "tests/unit/test_files.h"

namespace lexinor {
namespace {

#ifdef _WIN32
// Wine shows the host's root folder as drive Z: by default, so the build's absolute Unix path
// opens from a Windows test program too.
constexpr const char* kLangIni = "Z:" LEXINOR_RESOURCE_DIR "/lang.ini";
#else
constexpr const char* kLangIni = LEXINOR_RESOURCE_DIR "/lang.ini";
#endif

// The keys of the editor's first lang.ini; a section that lacks one of them reads
// "String error" for it.
const std::set<std::string> kOriginalKeys = {
    "ID",
    "Label",
    "Value",
    "Apply",
    "Ready",
    "LoadedTable",
    "QuestionSaveChanges",
    "MenuM_File",
    "MenuM_List",
    "MenuM_Update",
    "MenuM_About",
    "Menu_Open",
    "Menu_Save",
    "Menu_Exit",
    "Menu_SaveToFile",
    "Menu_LoadFromFile",
    "Menu_Find",
    "Menu_Update",
    "Menu_About",
    "Info_Loaded",
    "Records",
    "Info_FileClosed",
    "Error_InvalidSize",
    "Error_NotSupported",
    "Error_WrongVersion",
    "Info_SaveOK",
    "Error_SaveFailed",
    "Error_ProcFailedSize",
    "Error_ProcFailedOffset",
    "Info_TextSaveOK",
    "Working_LoadingText",
    "Info_LoadingTextOK",
    "Error_LoadingTextFailed",
    "RecordsFound",
};

std::string EnglishOf(const std::string& key) {
    for (const UiTextFallback& f : kUiTextFallbacks) {
        if (f.key == key) {
            return std::string(f.english);
        }
    }
    // The failure is noted without leaving the function, as gtest's fatal checks need a void
    // function. The caller gets an empty text and its other cases still run.
    ADD_FAILURE() << key << " has no English fallback";
    return {};
}

// A user's lang.ini for a language written before the later keys, with one of them added.
TEST(UiText, LaterKeysReadTheirEnglishTextWhereTheSectionLacksThem) {
    test::TempDir dir;
    test::WriteBytes(dir.File("lang.ini"),
                     test::Bytes("[ENG]\r\nReady=ready\r\n[DEU]\r\nReady=bereit\r\n"
                                 "Info_RowsNotUsed=ungenutzte Zeilen\r\n"));
    IniFile uiText;
    uiText.SetPath(dir.File("lang.ini"));
    // Both sections hold Ready, so reading "bereit" shows that the chosen section is used and not
    // the first one.
    uiText.SetSection("DEU");
    const struct {
        const char* key;
        std::string text;
    } cases[] = {
        {"Ready", "bereit"},
        {"Info_RowsNotUsed", "ungenutzte Zeilen"},
        {"Apply", kStringError},
        {"Info_SaveOK", kStringError},
        {"NoSuchKey", kStringError},
        {"Info_SaveOKNoBackup", EnglishOf("Info_SaveOKNoBackup")},
        {"Info_EntriesChanged", EnglishOf("Info_EntriesChanged")},
        {"Error_LoadingTextUtf8", EnglishOf("Error_LoadingTextUtf8")},
        {"Error_LoadingTextLineEnds", EnglishOf("Error_LoadingTextLineEnds")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadUiText(uiText, c.key), c.text) << c.key;
    }
    // Without any lang.ini the same holds.
    uiText.SetPath(dir.File("missing.ini"));
    EXPECT_EQ(ReadUiText(uiText, "Info_RowsNotUsed"), EnglishOf("Info_RowsNotUsed"));
    EXPECT_EQ(ReadUiText(uiText, "Ready"), kStringError);
}

TEST(UiText, TheEditorLooksTextsUpWithTheFallback) {
    test::EditorFixture f;
    test::WriteBytes(f.dir.File("lang.ini"), test::Bytes("[ENG]\r\nReady=ready\r\n"));
    EXPECT_EQ(f.editor.GetUiText("Info_EntriesChanged"), EnglishOf("Info_EntriesChanged"));
    // An original key: the fallback table has no text for it, so the error string stays.
    EXPECT_EQ(f.editor.GetUiText("Info_LoadingTextOK"), kStringError);
    EXPECT_EQ(f.editor.GetUiText("Ready"), "ready");
}

// Every key lang.ini holds beyond the first set falls back, and to lang.ini's own English text.
TEST(UiText, FallbacksAreLangInisEnglishTextsOfEveryLaterKey) {
    const std::vector<uint8_t> bytes = test::ReadBytes(kLangIni);
    const std::string text(bytes.begin(), bytes.end());
    std::set<std::string> english;
    bool inEnglish = false;
    for (std::size_t at = 0; at < text.size();) {
        // A last line without LF makes find return npos, which min turns into the text's size. For
        // "a\nb" the second line ends at 3, at becomes 4 and the loop stops.
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string line = text.substr(at, end - at);
        at = end + 1;
        // The CR has to go first, or "[ENG]" would not match in a file with CR LF line ends.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.starts_with("[")) {
            // Each section line sets the flag anew, so the keys of other languages are left out.
            inEnglish = line == "[ENG]";
        } else if (inEnglish && line.find('=') != std::string::npos) {
            english.insert(line.substr(0, line.find('=')));
        }
    }
    std::set<std::string> later;
    // Both this and std::includes need sorted ranges, which std::set gives.
    std::set_difference(english.begin(), english.end(), kOriginalKeys.begin(), kOriginalKeys.end(),
                        std::inserter(later, later.end()));
    // The difference would not show an original key that is gone from the English section, so that
    // is asked separately.
    EXPECT_TRUE(
        std::includes(english.begin(), english.end(), kOriginalKeys.begin(), kOriginalKeys.end()));
    std::set<std::string> fallbacks;
    for (const UiTextFallback& f : kUiTextFallbacks) {
        fallbacks.insert(std::string(f.key));
    }
    EXPECT_EQ(fallbacks, later);

    IniFile uiText;
    uiText.SetPath(kLangIni);
    uiText.SetSection("ENG");
    for (const UiTextFallback& f : kUiTextFallbacks) {
        // Read through IniFile and not the loop above, so the fallback is compared with the text a
        // lookup returns.
        EXPECT_EQ(uiText.ReadString(std::string(f.key)), f.english) << f.key;
    }
}

}  // namespace
}  // namespace lexinor
