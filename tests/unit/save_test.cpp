#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/file_functions.h"
#include "tests/unit/editor_fixture.h"
#include "tests/unit/language_fixture.h"

namespace lexinor::test {
namespace {

TEST(SaveTest, ExampleSavedUnchangedIsWrittenBackByteForByte) {
    EditorFixture f;
    const std::string path = f.OpenBytes(TwoEntryExample());
    EXPECT_EQ(f.Column(kColumnValue), (std::vector<std::string>{"A", "BC"}));
    EXPECT_EQ(f.Column(kColumnLabel), (std::vector<std::string>{"1f", "a0"}));
    f.Save();
    EXPECT_EQ(f.status.Part(0), Ui("Info_SaveOK"));
    EXPECT_EQ(ReadBytes(path), TwoEntryExample());
    EXPECT_EQ(ReadBytes(path + ".bak"), TwoEntryExample());
}

TEST(SaveTest, TrailingDataAfterAShortChunkFollowsTheNewPool) {
    EditorFixture f;
    auto bytes = TwoEntryExample();
    bytes[4] = 37;  // chunkSize: the file's length minus 8
    const std::string path = f.OpenBytes(bytes);
    EXPECT_EQ(f.Column(kColumnValue), (std::vector<std::string>{"A", "BC"}));
    f.Save();
    std::vector<uint8_t> expected = TwoEntryExample();
    expected.insert(expected.end(), bytes.begin() + 37, bytes.end());
    ASSERT_EQ(expected.size(), 53u);
    EXPECT_EQ(ReadBytes(path), expected);
    EXPECT_EQ(ReadBytes(path + ".bak"), bytes);
}

TEST(SaveTest, AnEditMovesTheNextTextAndASecondSaveBacksUpTheFirst) {
    EditorFixture f;
    const std::string path = f.OpenBytes(TwoEntryExample());
    f.Activate(0);
    EXPECT_EQ(f.window.EditText(), "A");
    f.Apply("ABC");
    EXPECT_TRUE(f.editor.documentChanged);
    f.Save();
    EXPECT_FALSE(f.editor.documentChanged);

    std::vector<uint8_t> expected = TwoEntryExample();
    expected[4] = 47;  // chunkSize
    expected[36] = 4;  // the second text's offset
    expected.resize(40);
    for (const char c : std::string("ABC\0BC\0", 7)) {
        expected.push_back(static_cast<uint8_t>(c));
    }
    ASSERT_EQ(expected.size(), 47u);
    EXPECT_EQ(ReadBytes(path), expected);
    EXPECT_EQ(ReadBytes(path + ".bak"), TwoEntryExample());

    f.Save();
    EXPECT_EQ(ReadBytes(path), expected);
    EXPECT_EQ(ReadBytes(path + ".bak"), expected);
}

TEST(SaveTest, RowsGoBackIntoEntryOrder) {
    EditorFixture f;
    LanguageFixture file;
    file.hashes = {1, 2, 3};
    file.texts = {"c", "a", "b"};
    // Two entries sharing one text get a copy each.
    auto bytes = file.Build();
    bytes[24 + 8 * 2 + 4] = 0;  // entry 2 points at entry 0's text
    const std::string path = f.OpenBytes(bytes);
    EXPECT_EQ(f.Column(kColumnValue), (std::vector<std::string>{"c", "a", "c"}));
    f.dispatcher.OnColumnClick(kColumnValue);
    f.dispatcher.OnColumnClick(kColumnValue);
    ASSERT_EQ(f.Column(kColumnId), (std::vector<std::string>{"2", "1", "3"}));
    f.Save();
    EXPECT_EQ(f.Column(kColumnId), (std::vector<std::string>{"1", "2", "3"}));
    file.texts = {"c", "a", "c"};
    EXPECT_EQ(ReadBytes(path), file.Build());
}

TEST(SaveTest, LongTextsPassWhole) {
    EditorFixture f;
    LanguageFixture file;
    file.hashes = {1, 2};
    std::string longText;
    for (int i = 0; i < 5000; ++i) {
        longText.push_back(static_cast<char>('a' + i % 26));
    }
    file.texts = {longText, "short"};
    const std::string path = f.OpenBytes(file.Build());
    f.Save();
    EXPECT_EQ(ReadBytes(path), file.Build());

    f.Activate(0);
    EXPECT_EQ(f.window.EditText(), longText);
    std::string edited = longText;
    edited[0] = 'Z';
    f.Apply(edited);
    f.Save();
    file.texts[0] = edited;
    EXPECT_EQ(ReadBytes(path), file.Build());
}

TEST(SaveTest, ImportedRowsPairWithEntriesByPosition) {
    EditorFixture f;
    LanguageFixture file;
    file.hashes = {1, 2, 3};
    file.texts = {"one", "two", "three"};
    const std::string path = f.OpenBytes(file.Build());
    // As an import leaves it: fewer rows than entries, numbered out of order.
    f.list.DeleteAllRows();
    f.list.InsertRow("9", 0);
    f.list.SetCellText("later", kColumnValue, 0);
    f.list.InsertRow("2", 1);
    f.list.SetCellText("first", kColumnValue, 1);
    f.Save();
    file.texts = {"first", "later", ""};
    EXPECT_EQ(ReadBytes(path), file.Build());
}

TEST(SaveTest, ADocumentWithoutEntriesIsNotWritten) {
    EditorFixture f;
    const auto bytes = LanguageFixture{}.Build();
    const std::string path = f.OpenBytes(bytes);
    f.Save();
    EXPECT_EQ(f.status.Part(0), Ui("Error_ProcFailedSize"));
    EXPECT_EQ(ReadBytes(path), bytes);
    EXPECT_FALSE(Exists(path + ".bak"));
}

TEST(SaveTest, ABackupThatCannotBeReplacedLeavesTheFileOverwrittenInPlace) {
    EditorFixture f;
    const std::string path = f.OpenBytes(TwoEntryExample());
    // A folder of the backup's name cannot be replaced by a file.
    std::filesystem::create_directory(path + ".bak");
    WriteBytes(f.dir.File("lang.bin.bak/keep"), {1, 2, 3});
    f.Activate(1);
    f.Apply("X");
    f.Save();
    EXPECT_EQ(f.status.Part(0), Ui("Info_SaveOK"));
    auto expected = TwoEntryExample();
    expected[4] = 44;
    expected.resize(40);
    expected.insert(expected.end(), {'A', 0, 'X', 0});
    EXPECT_EQ(ReadBytes(path), expected);
    EXPECT_EQ(ReadBytes(f.dir.File("lang.bin.bak/keep")), (std::vector<uint8_t>{1, 2, 3}));
}

// A write that stores half of the image and then fails, as on a full disk.
int32_t WriteHalfAndFail(const std::string& path, const uint8_t* bytes, int32_t length) {
    static_cast<void>(WriteWholeFile(path, bytes, length / 2));
    return -2;
}

TEST(SaveTest, AWriteThatFailsAfterTheRenamePutsTheFileBack) {
    EditorFixture f;
    const std::string path = f.OpenBytes(TwoEntryExample());
    f.editor.fileFunctions.writeWholeFile = &WriteHalfAndFail;
    f.Activate(0);
    f.Apply("changed");
    f.Save();
    EXPECT_EQ(f.status.Part(0), Ui("Error_SaveFailed"));
    EXPECT_TRUE(f.editor.documentChanged);
    EXPECT_EQ(ReadBytes(path), TwoEntryExample());
    EXPECT_FALSE(Exists(path + ".bak"));
    // The text stays in the list; with a working write the next save succeeds.
    f.editor.fileFunctions.writeWholeFile = &WriteWholeFile;
    f.Save();
    EXPECT_EQ(f.status.Part(0), Ui("Info_SaveOK"));
    EXPECT_EQ(ReadBytes(path + ".bak"), TwoEntryExample());
}

bool RenameFails(const std::string&) {
    return false;
}
int32_t FailWithoutWriting(const std::string&, const uint8_t*, int32_t) {
    return -2;
}

TEST(SaveTest, AFailedWriteWithoutARenameLeavesTheOldBackupAlone) {
    EditorFixture f;
    const std::string path = f.OpenBytes(TwoEntryExample());
    WriteBytes(path + ".bak", Bytes("an older backup"));
    f.editor.fileFunctions.makeBackup = &RenameFails;
    f.editor.fileFunctions.writeWholeFile = &FailWithoutWriting;
    f.Activate(0);
    f.Apply("changed");
    f.Save();
    EXPECT_EQ(f.status.Part(0), Ui("Error_SaveFailed"));
    // Nothing was renamed, so nothing is moved back over the language file.
    EXPECT_EQ(ReadBytes(path), TwoEntryExample());
    EXPECT_EQ(ReadBytes(path + ".bak"), Bytes("an older backup"));
}

TEST(SaveTest, APathWhoseBackupNameDoesNotFitIsRefused) {
    EditorFixture f;
    // A path of 256 characters: with ".bak" it would need 260.
    const std::string folder = FolderWithSeparator(f.dir);
    ASSERT_LT(folder.size() + 5, 256u);
    const std::string name = std::string(256 - folder.size() - 4, 'n') + ".bin";
    const std::string path = f.OpenBytes(TwoEntryExample(), name);
    ASSERT_EQ(path.size(), 256u);
    ASSERT_TRUE(f.editor.documentOpen);
    f.Activate(0);
    f.Apply("changed");
    f.Save();
    EXPECT_EQ(f.status.Part(0), Ui("Error_SaveFailed"));
    EXPECT_TRUE(f.editor.documentChanged);
    EXPECT_EQ(ReadBytes(path), TwoEntryExample());
    // No backup and no other file was made.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(f.dir.Path())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"lang.ini", name}));
}

}  // namespace
}  // namespace lexinor::test
