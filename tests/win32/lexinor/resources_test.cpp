// The compiled resources of Lexinor, read back from this executable (built with lexinor.rc):
// dialog templates, icons, version block, manifest; and the shipped lang.ini.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor/ini_file.h"
#include "lexinor_version.h"
#include "resources/lexinor/resource_ids.h"

namespace lexinor {
namespace {

// Copies a resource of this executable into a vector. A missing resource gives an empty vector,
// which fails the size check or the reads that follow instead of crashing the test.
std::vector<uint8_t> ResourceBytes(LPCSTR name, LPCSTR type) {
    HMODULE module = GetModuleHandleA(nullptr);
    HRSRC found = FindResourceA(module, name, type);
    if (found == nullptr) {
        return {};
    }
    // LockResource returns a pointer into the loaded module, so there is nothing to free and the
    // size has to be asked for separately.
    const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(module, found)));
    return std::vector<uint8_t>(data, data + SizeofResource(module, found));
}

// Reads a DLGTEMPLATEEX and its items.
class TemplateReader {
public:
    explicit TemplateReader(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

    // Reads two bytes in the machine's little-endian order; memcpy allows odd positions. Past the
    // end it returns 0 and sets failed_, which is never cleared, so a caller can read a whole
    // template and check Failed once at the end.
    uint16_t Word() {
        uint16_t v = 0;
        if (pos_ + 2 <= bytes_.size()) {
            std::memcpy(&v, &bytes_[pos_], 2);
        } else {
            failed_ = true;
        }
        pos_ += 2;
        return v;
    }
    uint32_t Dword() {
        // The low word comes first in the data, so it is read in a statement of its own. The words
        // 0x08CC and 0x80C8 give 0x80C808CC.
        const uint32_t low = Word();
        return low | uint32_t{Word()} << 16;
    }
    uint8_t Byte() {
        uint8_t v = pos_ < bytes_.size() ? bytes_[pos_] : 0;
        failed_ |= pos_ >= bytes_.size();
        ++pos_;
        return v;
    }
    // A name or an ordinal, as text ("#128" for ordinal 128).
    std::string NameOrOrdinal() {
        // The first word decides the form: 0xFFFF announces an ordinal in the next word, 0 means
        // an empty name, and anything else is already the first character of a text.
        const uint16_t first = Word();
        if (first == 0xFFFF) {
            std::string ordinal(1, '#');
            ordinal += std::to_string(Word());
            return ordinal;
        }
        std::string text;
        for (uint16_t c = first; c != 0 && !failed_; c = Word()) {
            // Keeps the low byte of a UTF-16 unit, which is enough for the ASCII names and titles
            // compared here.
            text += static_cast<char>(c);
        }
        return text;
    }
    // Rounds up to a multiple of four, counted from the start of the template: 25 becomes 28, and
    // 28 stays 28.
    void AlignDword() { pos_ = (pos_ + 3) & ~std::size_t{3}; }
    [[nodiscard]] bool Failed() const { return failed_; }

private:
    std::vector<uint8_t> bytes_;
    std::size_t pos_ = 0;
    bool failed_ = false;
};

struct DialogItem {
    uint32_t exStyle, style;
    int16_t x, y, cx, cy;
    int32_t id;
    std::string windowClass, title;
};

struct Dialog {
    uint32_t exStyle = 0, style = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::string menu, windowClass, title;
    uint16_t pointSize = 0, weight = 0;
    uint8_t italic = 0, charset = 0;
    std::string font;
    std::vector<DialogItem> items;
};

// Templates store the predefined control classes as ordinals. Other class names are put in lower
// case, since Windows ignores case in them.
std::string ClassName(const std::string& name) {
    if (name == "#128")
        return "button";
    if (name == "#129")
        return "edit";
    if (name == "#130")
        return "static";
    std::string lower = name;
    // The cast to unsigned char matters because tolower is undefined for negative values other
    // than EOF.
    for (char& c : lower) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return lower;
}

// The reads follow the layout of the template, so their order must not change: each one moves the
// position for the next. The checks use EXPECT because ASSERT cannot be used in a function that
// returns a value.
Dialog ReadDialog(int id) {
    TemplateReader r(ResourceBytes(MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(5)));  // RT_DIALOG
    Dialog d;
    EXPECT_EQ(r.Word(), 1);       // dlgVer
    EXPECT_EQ(r.Word(), 0xFFFF);  // an extended template
    r.Dword();                    // help id
    d.exStyle = r.Dword();
    d.style = r.Dword();
    const uint16_t count = r.Word();
    d.x = static_cast<int16_t>(r.Word());
    d.y = static_cast<int16_t>(r.Word());
    d.cx = static_cast<int16_t>(r.Word());
    d.cy = static_cast<int16_t>(r.Word());
    d.menu = r.NameOrOrdinal();
    d.windowClass = r.NameOrOrdinal();
    d.title = r.NameOrOrdinal();
    // The fields from here to the font name are present just in templates whose style asks for a
    // font, so a dialog read with this function must set one.
    d.pointSize = r.Word();
    d.weight = r.Word();
    d.italic = r.Byte();
    d.charset = r.Byte();
    d.font = r.NameOrOrdinal();
    for (uint16_t i = 0; i < count; ++i) {
        // Items start on a four-byte boundary, and the texts before them can end at any even
        // position.
        r.AlignDword();
        DialogItem item{};
        // Skips the item's help id; unlike in the dialog header, no version words come before it.
        r.Dword();
        item.exStyle = r.Dword();
        item.style = r.Dword();
        item.x = static_cast<int16_t>(r.Word());
        item.y = static_cast<int16_t>(r.Word());
        item.cx = static_cast<int16_t>(r.Word());
        item.cy = static_cast<int16_t>(r.Word());
        item.id = static_cast<int32_t>(r.Dword());
        item.windowClass = ClassName(r.NameOrOrdinal());
        item.title = r.NameOrOrdinal();
        const uint16_t extra = r.Word();
        // Steps over the item's creation data by its byte count, so that the next item is read
        // from the right place.
        for (uint16_t k = 0; k < extra; ++k) r.Byte();
        d.items.push_back(item);
    }
    EXPECT_FALSE(r.Failed());
    return d;
}

TEST(ResourcesTest, FindDialogTemplateIsExact) {
    const Dialog d = ReadDialog(IDD_FIND);
    EXPECT_EQ(d.style, 0x80C808CCu);
    EXPECT_EQ(d.exStyle, 0x80u);
    EXPECT_EQ((std::vector<int>{d.x, d.y, d.cx, d.cy}), (std::vector<int>{0, 0, 317, 226}));
    EXPECT_EQ(d.title, "Find");
    EXPECT_EQ(d.font, "MS Shell Dlg");
    EXPECT_EQ(d.pointSize, 8);
    EXPECT_EQ(d.weight, 400);
    EXPECT_EQ(d.italic, 0);
    EXPECT_EQ(d.charset, 1);
    // The loop below indexes three items, so a wrong count has to end the test here.
    ASSERT_EQ(d.items.size(), 3u);
    struct Expected {
        int id;
        const char* windowClass;
        const char* title;
        int x, y, cx, cy;
        uint32_t style;
    };
    // The entries stand in template order, which is also the order in which Tab moves through the
    // controls.
    const Expected expected[] = {
        {IDC_FIND_BUTTON, "button", "Find", 244, 6, 66, 14, 0x50010001},
        {IDC_FIND_QUERY, "edit", "", 6, 6, 228, 14, 0x50810080},
        {IDC_FIND_RESULTS, "edit", "", 10, 30, 300, 192, 0x50B10884},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        const DialogItem& item = d.items[i];
        EXPECT_EQ(item.id, expected[i].id);
        EXPECT_EQ(item.windowClass, expected[i].windowClass);
        EXPECT_EQ(item.title, expected[i].title);
        EXPECT_EQ((std::vector<int>{item.x, item.y, item.cx, item.cy}),
                  (std::vector<int>{expected[i].x, expected[i].y, expected[i].cx, expected[i].cy}));
        // The whole style is compared, so one added or missing bit fails the test; the item's id
        // tells which control it was.
        EXPECT_EQ(item.style, expected[i].style) << "item " << item.id;
        EXPECT_EQ(item.exStyle, 0u) << "item " << item.id;
    }
}

TEST(ResourcesTest, AboutDialogTemplateIsExact) {
    const Dialog d = ReadDialog(IDD_ABOUT);
    EXPECT_EQ(d.style, 0x80C808C8u);
    EXPECT_EQ((std::vector<int>{d.x, d.y, d.cx, d.cy}), (std::vector<int>{0, 0, 170, 62}));
    EXPECT_EQ(d.title, "About Lexinor");
    EXPECT_EQ(d.font, "MS Shell Dlg");
    EXPECT_EQ(d.pointSize, 8);
    ASSERT_EQ(d.items.size(), 4u);
    EXPECT_EQ(d.items[0].windowClass, "static");
    // The low five bits of a static control's style hold its type, so they are compared as one
    // number and not as separate flags.
    EXPECT_EQ(d.items[0].style & 0x1F, static_cast<uint32_t>(SS_ICON));
    // A static control of the icon type takes its title as the icon's resource, here ordinal 107.
    EXPECT_EQ(d.items[0].title, "#107");
    EXPECT_EQ(d.items[0].id, IDI_LEXINOR);
    EXPECT_EQ((std::vector<int>{d.items[0].x, d.items[0].y, d.items[0].cx, d.items[0].cy}),
              (std::vector<int>{14, 14, 20, 20}));
    // The version is written out here, while the version block test uses the macros, so this line
    // must change along with the version number.
    EXPECT_EQ(d.items[1].title, "Lexinor, Version 0.5.0");
    // Without SS_NOPREFIX an ampersand in the text would be taken as a shortcut mark.
    EXPECT_NE(d.items[1].style & SS_NOPREFIX, 0u);
    EXPECT_NE(d.items[1].style & WS_GROUP, 0u);
    EXPECT_EQ((std::vector<int>{d.items[1].x, d.items[1].y, d.items[1].cx, d.items[1].cy}),
              (std::vector<int>{42, 14, 114, 8}));
    EXPECT_NE(d.items[2].style & WS_GROUP, 0u);
    EXPECT_FALSE(d.items[2].title.empty());
    EXPECT_EQ(d.items[3].id, IDOK);
    EXPECT_EQ(d.items[3].title, "OK");
    // The low four bits of a button's style hold its type, so they too are compared as one number.
    EXPECT_EQ(d.items[3].style & 0xF, static_cast<uint32_t>(BS_DEFPUSHBUTTON));
    EXPECT_NE(d.items[3].style & WS_GROUP, 0u);
    EXPECT_NE(d.items[3].style & WS_TABSTOP, 0u);
    EXPECT_EQ((std::vector<int>{d.items[3].x, d.items[3].y, d.items[3].cx, d.items[3].cy}),
              (std::vector<int>{113, 41, 50, 14}));
}

// Each icon group holds one image of 32 x 32 pixels at 24 bits.
TEST(ResourcesTest, IconsAreOne32By32ImageAt24Bits) {
    for (const int id : {IDI_LEXINOR, IDI_LEXINOR_SMALL}) {
        const std::vector<uint8_t> group =
            ResourceBytes(MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(14));
        // The header takes 6 bytes and an entry 14, so a group with a second image would have 34
        // bytes and fail.
        ASSERT_EQ(group.size(), 6u + 14u) << id;  // GRPICONDIR with one entry
        // Offset 4 is the low byte of the image count. The entry starts at offset 6 with width and
        // height, and its bit count is the little-endian word at 6 + 6 = 12.
        EXPECT_EQ(group[4], 1) << id;
        EXPECT_EQ(group[6], 32) << id;
        EXPECT_EQ(group[7], 32) << id;
        EXPECT_EQ(group[12] | group[13] << 8, 24) << id;
        HICON icon = static_cast<HICON>(
            LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), IMAGE_ICON, 32, 32, 0));
        EXPECT_NE(icon, nullptr) << id;
        // The icon was loaded without LR_SHARED, so the caller owns it and has to destroy it.
        DestroyIcon(icon);
    }
}

// The project version, as the fixed part of a version block holds it.
constexpr DWORD kVersionMS = (LEXINOR_VERSION_MAJOR << 16) | LEXINOR_VERSION_MINOR;
// The patch number fills the high word and the fourth number is zero. Version 1.2.3 would give
// 0x00010002 for MS and 0x00030000 for LS.
constexpr DWORD kVersionLS = LEXINOR_VERSION_PATCH << 16;

TEST(ResourcesTest, VersionBlockNamesLexinorByCorvane) {
    char path[MAX_PATH] = {};
    // The version functions take a file name, so the test passes them the path of its own
    // executable.
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoA(path, 0, size, block.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // VerQueryValueA returns pointers into block instead of copies, so block must outlive fixed,
    // translation and text.
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, kVersionMS);
    EXPECT_EQ(fixed->dwFileVersionLS, kVersionLS);
    EXPECT_EQ(fixed->dwProductVersionMS, kVersionMS);
    EXPECT_EQ(fixed->dwProductVersionLS, kVersionLS);
    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
    // The translation is a pair of language and code page. The same pair in hex names the string
    // table queried below: 1200 is 0x04B0, which gives 041504b0.
    EXPECT_EQ(translation[0], 0x0415);
    EXPECT_EQ(translation[1], 1200);
    const std::pair<const char*, const char*> strings[] = {
        {"FileVersion", LEXINOR_VERSION_COMMAS},
        {"ProductVersion", LEXINOR_VERSION_COMMAS},
        {"ProductName", "Lexinor"},
        {"FileDescription", "Lexinor"},
        {"CompanyName", "Corvane"},
    };
    for (const auto& [name, value] : strings) {
        char* text = nullptr;
        std::string query = "\\StringFileInfo\\041504b0\\";
        query.append(name);
        ASSERT_TRUE(
            VerQueryValueA(block.data(), query.c_str(), reinterpret_cast<void**>(&text), &length))
            << name;
        EXPECT_STREQ(text, value) << name;
    }
}

TEST(ResourcesTest, ManifestBindsCommonControls6AsInvoker) {
    // Type 24 is the manifest type, and ID 1 is the one Windows uses for the manifest of an
    // executable.
    const std::vector<uint8_t> bytes = ResourceBytes(MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
    const std::string manifest(bytes.begin(), bytes.end());
    // This is a plain text search, so the attributes must stand in this order with a single space
    // between them.
    EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""),
              std::string::npos);
    EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
}

// Every key the editor looks up has a text in both languages; Polish is in code page 1250.
TEST(ResourcesTest, LangIniHasEveryKeyInEnglishAndPolish) {
    // A key that the editor newly looks up has to be added here by hand; the test does not find it
    // by itself.
    const char* keys[] = {"ID",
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
                          "Info_SaveOKNoBackup",
                          "Error_SaveFailed",
                          "Error_SaveInUse",
                          "Error_ProcFailedSize",
                          "Error_ProcFailedOffset",
                          "Info_TextSaveOK",
                          "Working_LoadingText",
                          "Info_LoadingTextOK",
                          "Error_LoadingTextFailed",
                          "Info_EntriesChanged",
                          "Info_RowsNotUsed",
                          "Error_LoadingTextUtf8",
                          "Error_LoadingTextLineEnds",
                          "RecordsFound"};
    // Two readers share one file and differ in their section, so both languages can be compared
    // key by key.
    IniFile english;
    IniFile polish;
    english.SetPath("Z:" LEXINOR_RESOURCE_DIR "/lang.ini");
    english.SetSection("ENG");
    polish.SetPath(english.Path());
    polish.SetSection("POL");
    for (const char* key : keys) {
        const std::string en = english.ReadString(key);
        const std::string pl = polish.ReadString(key);
        // A missing key comes back as kStringError and a key without a value as an empty text, so
        // both cases are checked.
        EXPECT_NE(en, kStringError) << key;
        EXPECT_NE(pl, kStringError) << key;
        EXPECT_FALSE(en.empty()) << key;
        EXPECT_FALSE(pl.empty()) << key;
    }
    // Fixed bytes pin the encoding: 0xEA and 0x9F are single Polish letters in code page 1250,
    // while a file saved as UTF-8 would hold two bytes for each and fail here.
    EXPECT_EQ(polish.ReadString("Info_FileClosed"), "Plik zamkni\xeaty.");
    EXPECT_EQ(polish.ReadString("Menu_Find"), "Znajd\x9f");
    EXPECT_EQ(english.ReadString("Menu_Find"), "Find");
}

}  // namespace
}  // namespace lexinor
