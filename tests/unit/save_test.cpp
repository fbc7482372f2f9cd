/*
 * Drives the editor through its headless fixture to check what a save leaves on disk and what it
 * reports. A typical test opens bytes as a file, edits a text with Activate and Apply, calls Save,
 * then compares the status text, the documentChanged flag, the file and its ".bak" copy with
 * expected values. Failures come from the replace seam, a held update lock, a folder in the
 * backup's place or failing list reads, and are lifted again where a later save has to succeed.
 * The expected bytes rest on one layout: 24 header bytes, 8 bytes per entry, then the
 * zero-terminated texts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/language_file.h"
#include "platform/file_functions.h"
#include "platform/replace_file.h"
#include "platform/update_lock.h"
#include "tests/support/language_image.h"
#include "tests/unit/editor_fixture.h"
#include "tests/unit/language_fixture.h"

using common::ReplaceStep;

namespace lexinor::test {
namespace {

// The example is 45 bytes long: 24 of header, 16 of table and 5 for "A" and "BC" with their zeros.
// Saving without an edit still makes a backup, so both files must equal the input.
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
    // The chunk now ends inside the table, so bytes 37 to 44 count as trailing data although they
    // also hold the texts. The save writes chunkSize 45 again and appends those 8 bytes, which
    // gives 45 + 8 = 53.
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

// After opening, the document drops the old pool but must keep the trailing bytes, or the next
// save would lose them. Saving twice shows that they are not appended a second time.
TEST(SaveTest, AnOpenDocumentKeepsOnlyWhatItsSavesTake) {
    EditorFixture f;
    auto bytes = TwoEntryExample();
    bytes[4] = 43;  // chunkSize: inside the pool, so its last two bytes are trailing data
    bytes.insert(bytes.end(), {0xEE, 0, 0xDD});
    const std::string path = f.OpenBytes(bytes);
    EXPECT_EQ(f.Column(kColumnValue), (std::vector<std::string>{"A", "BC"}));
    // The trailing data is bytes 43 and 44 of the old pool plus the three added ones, while the
    // file as read has 45 + 3 = 48 bytes.
    EXPECT_EQ(f.editor.document.fileBytes.size(), 40u + 5u);  // header and table, then the trailing data
    EXPECT_EQ(f.editor.document.fileSize, 48u);               // still the file as read

    f.Activate(1);
    f.Apply("new");
    std::vector<uint8_t> whole = bytes;
    std::vector<uint8_t> expected;
    // The reference image is built from the complete original bytes, so a save working from the
    // shortened copy has to arrive at the same result.
    ASSERT_EQ(BuildLanguageImage(whole, std::vector<std::string>{"A", "new"}, expected),
              BuildResult::Built);
    for (int save = 0; save < 2; ++save) {
        f.Save();
        EXPECT_EQ(f.status.Part(0), Ui("Info_SaveOK"));
        EXPECT_EQ(ReadBytes(path), expected);
    }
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
    // 40 bytes of header and table plus 7 bytes of texts.
    expected[4] = 47;  // chunkSize
    // "ABC" with its zero takes 4 bytes, so "BC" starts at pool offset 4 instead of 2.
    expected[36] = 4;  // the second text's offset
    expected.resize(40);
    // The length is passed because the literal has a zero inside; without it the string would stop
    // after "ABC".
    for (const char c : std::string("ABC\0BC\0", 7)) {
        expected.push_back(static_cast<uint8_t>(c));
    }
    ASSERT_EQ(expected.size(), 47u);
    EXPECT_EQ(ReadBytes(path), expected);
    EXPECT_EQ(ReadBytes(path + ".bak"), TwoEntryExample());

    // The backup is taken from the file on disk at each save, so now it holds the first save's
    // result and no longer the bytes that were opened.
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
    // The offset is the second half of an 8-byte table record, so entry 2 has it at 24 + 16 + 4 =
    // 44. The text "b" stays in the pool with no entry using it, and the save drops it.
    bytes[24 + 8 * 2 + 4] = 0;  // entry 2 points at entry 0's text
    const std::string path = f.OpenBytes(bytes);
    EXPECT_EQ(f.Column(kColumnValue), (std::vector<std::string>{"c", "a", "c"}));
    f.dispatcher.OnColumnClick(kColumnValue);
    f.dispatcher.OnColumnClick(kColumnValue);
    // By value the rows read "a", "c", "c", which puts entry 2 first and leaves the tied entries 1
    // and 3 in their order. Saving in this order would give entries the wrong texts, so the save
    // sorts the list back by ID first.
    ASSERT_EQ(f.Column(kColumnId), (std::vector<std::string>{"2", "1", "3"}));
    f.Save();
    EXPECT_EQ(f.Column(kColumnId), (std::vector<std::string>{"1", "2", "3"}));
    file.texts = {"c", "a", "c"};
    EXPECT_EQ(ReadBytes(path), file.Build());
}

// A text of 5000 characters has to pass through opening, the edit box and saving without being cut
// at some buffer size.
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
    // The original starts with "a", so this changes one byte and keeps the length; the offset of
    // "short" must stay the same.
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
    // The row IDs give only an order, not entry numbers: row "2" comes first and fills the first
    // entry, row "9" fills the second, and the third entry has no row left and becomes empty.
    f.Save();
    file.texts = {"first", "later", ""};
    EXPECT_EQ(ReadBytes(path), file.Build());
}

// With no entries there is nothing to build an image from. The save must stop before it touches
// the disk, so the file keeps its bytes and no backup appears.
TEST(SaveTest, ADocumentWithoutEntriesIsNotWritten) {
    EditorFixture f;
    const auto bytes = LanguageFixture{}.Build();
    const std::string path = f.OpenBytes(bytes);
    f.Save();
    EXPECT_EQ(f.status.Part(0), Ui("Error_ProcFailedSize"));
    EXPECT_EQ(ReadBytes(path), bytes);
    EXPECT_FALSE(Exists(path + ".bak"));
}

TEST(SaveTest, WhenTheBackupCannotBeMadeTheFileIsStillSavedAndTheStatusSaysSo) {
    EditorFixture f;
    const std::string path = f.OpenBytes(TwoEntryExample());
    // A folder of the backup's name cannot be replaced by a file.
    std::filesystem::create_directory(path + ".bak");
    // The file inside lets the last check see that the failed backup left the folder's contents
    // alone.
    WriteBytes(f.dir.File("lang.bin.bak/keep"), {1, 2, 3});
    f.Activate(1);
    f.Apply("X");
    f.Save();
    EXPECT_EQ(f.status.Part(0), Ui("Info_SaveOKNoBackup"));
    EXPECT_FALSE(f.editor.documentChanged);
    auto expected = TwoEntryExample();
    // The texts now take 4 bytes, so the length is 40 + 4. The offset of the second text stays 2
    // because "A" did not change.
    expected[4] = 44;
    expected.resize(40);
    expected.insert(expected.end(), {'A', 0, 'X', 0});
    EXPECT_EQ(ReadBytes(path), expected);
    EXPECT_EQ(ReadBytes(f.dir.File("lang.bin.bak/keep")), (std::vector<uint8_t>{1, 2, 3}));
}

// The update lock beside a saved file (empty, kept for good) is no content of the folder.
std::vector<std::string> Names(const TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        if (entry.path().extension() != ".lock") {
            names.push_back(entry.path().filename().string());
        }
    }
    // A directory_iterator gives its entries in no fixed order, while the callers compare with a
    // sorted list.
    std::sort(names.begin(), names.end());
    return names;
}

// Each step of the replace fails in turn, and the result has to be the same whichever step it was,
// with no temporary file left in the folder.
TEST(SaveTest, AFailedSaveLeavesTheFileAndTheOlderBackupAsTheyWere) {
    for (const auto step : {ReplaceStep::CreateTemp, ReplaceStep::Write, ReplaceStep::Flush,
                            ReplaceStep::Close, ReplaceStep::Replace}) {
        SCOPED_TRACE(static_cast<int>(step));
        EditorFixture f;
        const std::string path = f.OpenBytes(TwoEntryExample());
        WriteBytes(path + ".bak", Bytes("an older backup"));
        f.Activate(0);
        f.Apply("changed");
        {
            // The guard resets the seam at the end of this block; if it lived longer, the second
            // save below would fail as well.
            ReplaceSeamGuard seam;
            seam.FailAt(step, 28);
            f.Save();
        }
        EXPECT_EQ(f.status.Part(0), Ui("Error_SaveFailed"));
        EXPECT_TRUE(f.editor.documentChanged);
        EXPECT_EQ(ReadBytes(path), TwoEntryExample());
        EXPECT_EQ(ReadBytes(path + ".bak"), Bytes("an older backup"));
        EXPECT_EQ(Names(f.dir), (std::vector<std::string>{"lang.bin", "lang.bin.bak", "lang.ini"}));
        // The text stays in the list; the next save succeeds.
        f.Save();
        EXPECT_EQ(f.status.Part(0), Ui("Info_SaveOK"));
        EXPECT_EQ(ReadBytes(path + ".bak"), TwoEntryExample());
    }
}

// Another program holds the file past the wait: the save says so and changes nothing; the texts
// stay, and save once it is done.
TEST(SaveTest, ASaveWhileAnotherProgramChangesTheFileChangesNothing) {
    EditorFixture f;
    const std::string path = f.OpenBytes(TwoEntryExample());
    f.Activate(0);
    f.Apply("changed");
    {
        // The lock is taken in the test's own process, yet the save must treat it like one held by
        // another program. It has to end with this block so that the save after it can get
        // through.
        const common::UpdateLock held = common::LockForUpdate(path);
        ASSERT_TRUE(held.ok());
        const auto start = std::chrono::steady_clock::now();
        f.Save();
        // Measures that the save waited the full time before it gave up, instead of failing at
        // once.
        EXPECT_GE(std::chrono::steady_clock::now() - start, common::kUpdateLockWait);
        EXPECT_EQ(f.status.Part(0), Ui("Error_SaveInUse"));
        EXPECT_TRUE(f.editor.documentChanged);
        EXPECT_EQ(ReadBytes(path), TwoEntryExample());
        EXPECT_FALSE(Exists(path + ".bak"));
    }
    f.Save();
    EXPECT_EQ(f.status.Part(0), Ui("Info_SaveOK"));
    EXPECT_FALSE(f.editor.documentChanged);
    const std::vector<uint8_t> saved = ReadBytes(path);
    const LanguageFileView view(saved);
    ASSERT_EQ(view.EntryCount(), 2u);
    EXPECT_EQ(view.Text(0), "changed");
    EXPECT_EQ(view.Text(1), "BC");
}

TEST(SaveTest, APathWhoseBackupNameDoesNotFitIsSavedWithoutBackup) {
    EditorFixture f;
    // A path of 256 characters: with ".bak" it would need 260.
    const std::string folder = FolderWithSeparator(f.dir);
    // Guards the subtraction below, which is unsigned and would wrap for a long folder path. It
    // leaves at least two characters before ".bin"; a folder path of 40 characters gives 256 - 40
    // - 4 = 212.
    ASSERT_LT(folder.size() + 5, 256u);
    const std::string name = std::string(256 - folder.size() - 4, 'n') + ".bin";
    const std::string path = f.OpenBytes(TwoEntryExample(), name);
    ASSERT_EQ(path.size(), 256u);
    ASSERT_TRUE(f.editor.documentOpen);
    f.Activate(0);
    f.Apply("changed");
    f.Save();
    EXPECT_EQ(f.status.Part(0), Ui("Info_SaveOKNoBackup"));
    EXPECT_FALSE(f.editor.documentChanged);
    EXPECT_NE(ReadBytes(path), TwoEntryExample());
    // No backup and no other file was made.
    EXPECT_EQ(Names(f.dir), (std::vector<std::string>{"lang.ini", name}));
}

#ifndef _WIN32
// Killed at any moment of a save, the file holds the whole old or the whole new image, and the
// older backup is replaced only once the new image is in place.
TEST(SaveTest, AKillAtAnyMomentLeavesTheOldOrTheNewFileWhole) {
    LanguageFixture doc;
    for (uint32_t i = 0; i < 5000; ++i) {
        // The multiplier is odd, so the products stay distinct even though they wrap at 32 bits.
        doc.hashes.push_back(i * 2654435761u);
        doc.texts.push_back("text number " + std::to_string(i) + " of a file big enough to kill");
    }
    const auto before = doc.Build();
    const auto older = Bytes("an older backup");
    EditorFixture f;
    const std::string path = f.OpenBytes(before);
    f.Activate(0);
    f.Apply("changed");
    const auto start = std::chrono::steady_clock::now();
    // This complete save supplies both the reference image and the time from which the kill delays
    // are derived.
    ASSERT_TRUE(f.editor.SaveFile());
    // Kills spread over a few times what one save takes here (the child may run slower).
    const auto saveTime = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);
    const auto after = ReadBytes(path);
    ASSERT_NE(after, before);

    int oldSeen = 0;
    int newSeen = 0;
    for (uint32_t round = 0; MoreKillRounds(round, 40, oldSeen, newSeen); ++round) {
        // The killed save runs in a forked child, so the document in this process stays as it was.
        // Only the two files have to be put back for each round.
        WriteBytes(path, before);
        WriteBytes(path + ".bak", older);
        // The 100 microseconds keep the delay range from being empty when the measured time is
        // very small. Odd rounds use a size limit below the new image's length, so they end before
        // that image can be written in full.
        KillAtRandomMoment(round,
                           KillWindow(saveTime * 4 + std::chrono::microseconds(100), round, 40),
                           after.size(), [&] { static_cast<void>(f.editor.SaveFile()); });
        const auto now = ReadBytes(path);
        const auto backup = ReadBytes(path + ".bak");
        if (now == before) {
            ++oldSeen;
            EXPECT_EQ(backup, older) << "round " << round;
        } else {
            ++newSeen;
            EXPECT_EQ(now, after) << "round " << round;
            // A kill can fall between putting the new file in place and replacing the backup, so
            // either backup is valid here. With the old file still in place, only the older backup
            // is.
            EXPECT_TRUE(backup == older || backup == before) << "round " << round;
        }
    }
    // Both outcomes occur, so the kills did land inside the save.
    EXPECT_GT(oldSeen, 0);
    EXPECT_GT(newSeen, 0);
    // Temporary files a kill left behind do not stop the next save.
    WriteBytes(path, before);
    f.Save();
    EXPECT_EQ(f.status.Part(0), Ui("Info_SaveOK"));
    EXPECT_EQ(ReadBytes(path), after);
    EXPECT_EQ(ReadBytes(path + ".bak"), before);
}
#endif

TEST(SaveTest, ASaveThatRunsOutOfMemoryWritesNothing) {
    EditorFixture f;
    const std::string path = f.OpenBytes(TwoEntryExample());
    WriteBytes(path + ".bak", Bytes("an older backup"));
    f.Activate(0);
    f.Apply("changed");
    // Reading the list's cells now fails as if memory had run out, so the save breaks off while it
    // collects the texts, before either file is touched.
    f.list.FailCellReads(true);
    f.Save();
    f.list.FailCellReads(false);
    EXPECT_EQ(f.status.Part(0), Ui("Error_SaveFailed"));
    EXPECT_TRUE(f.editor.documentChanged);
    EXPECT_EQ(ReadBytes(path), TwoEntryExample());
    EXPECT_EQ(ReadBytes(path + ".bak"), Bytes("an older backup"));
}

}  // namespace
}  // namespace lexinor::test
