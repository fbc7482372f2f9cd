/*
 * Sends commands, close requests and column clicks to the dispatcher of an editor fixture, then
 * checks the questions, dialogs, window, list, settings and file bytes that result. Answers to
 * questions and file dialogs are queued before the event that uses them. Tests about unsaved
 * changes start from ChangedDocument; comparing the file with TwoEntryExample() or
 * ExampleWithChangedFirstText() then tells whether a save took place.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_functions.h"
#include "tests/unit/editor_fixture.h"
#include "tests/unit/language_fixture.h"

using common::ReplaceStep;

namespace lexinor::test {
namespace {

// A document whose first text was changed to "changed" and not saved.
struct ChangedDocument : EditorFixture {
    ChangedDocument() {
        path = OpenBytes(TwoEntryExample());
        // Apply writes to the activated entry, so without this call the text would change nothing
        // and no test would start with unsaved changes.
        Activate(0);
        Apply("changed");
    }
    std::string path;
};

// Built from scratch rather than read back from a save. Tests compare whole files, so the gap
// bytes, both hashes and the second text must also come through a save unchanged.
std::vector<uint8_t> ExampleWithChangedFirstText() {
    LanguageFixture file;
    file.gap = {0xAA, 0xBB, 0xCC, 0xDD};
    file.hashes = {31, 160};
    file.texts = {"changed", "BC"};
    return file.Build();
}

TEST(DispatcherTest, OpenWithUnsavedChangesAsksFirst) {
    struct Case {
        bool yes;
        bool saved;
    };
    // Yes must save and leave a .bak beside the file; No must leave the old bytes and no .bak.
    // Both answers let the open go on.
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.yes ? "Yes" : "No");
        ChangedDocument f;
        const std::string other = f.dir.File("other.bin");
        WriteBytes(other, LanguageFixture{}.Build());
        f.messages.QueueAnswer(c.yes);
        // Makes the second dialog call; OpenBytes in the constructor made the first.
        f.Open(other);
        ASSERT_EQ(f.messages.Questions(), (std::vector<std::string>{Ui("QuestionSaveChanges")}));
        EXPECT_EQ(f.messages.LastOwner(), EditorFixture::kMainWindow);
        EXPECT_EQ(ReadBytes(f.path), c.saved ? ExampleWithChangedFirstText() : TwoEntryExample());
        EXPECT_EQ(Exists(f.path + ".bak"), c.saved);
        // Then the open dialog ran and the other file is open.
        EXPECT_EQ(f.dialogs.Calls().size(), 2u);
        EXPECT_EQ(f.editor.document.path, other);
        EXPECT_FALSE(f.editor.documentChanged);
    }
}

// Each block needs its own fixture because each ends with the window destroyed. The file bytes
// tell No from Yes.
TEST(DispatcherTest, ExitWithUnsavedChanges) {
    {
        ChangedDocument f;
        f.messages.QueueAnswer(false);
        EXPECT_TRUE(f.dispatcher.OnCommand(kCommandExit));
        EXPECT_EQ(f.messages.Questions().size(), 1u);
        EXPECT_TRUE(f.window.Destroyed());
        EXPECT_EQ(ReadBytes(f.path), TwoEntryExample());
    }
    {
        ChangedDocument f;
        f.messages.QueueAnswer(true);
        f.dispatcher.OnClose();
        EXPECT_TRUE(f.window.Destroyed());
        EXPECT_EQ(ReadBytes(f.path), ExampleWithChangedFirstText());
    }
    {
        EditorFixture f;
        f.OpenBytes(TwoEntryExample());
        // No answer is queued, as an unchanged document closes without a question.
        f.dispatcher.OnClose();
        EXPECT_TRUE(f.messages.Questions().empty());
        EXPECT_TRUE(f.window.Destroyed());
    }
}

TEST(DispatcherTest, YesWithAFailingSaveKeepsTheChanges) {
    ChangedDocument f;
    ReplaceSeamGuard seam;
    // The failure has to outlast this close: the open further down answers Yes again, and its save
    // must fail too.
    seam.FailAt(ReplaceStep::Write, 28);
    f.messages.QueueAnswer(true);
    f.dispatcher.OnClose();
    EXPECT_FALSE(f.window.Destroyed());
    EXPECT_TRUE(f.editor.documentChanged);
    EXPECT_EQ(f.status.Part(0), Ui("Error_SaveFailed"));
    EXPECT_EQ(ReadBytes(f.path), TwoEntryExample());

    // Open does not run either, and the list keeps the change.
    f.messages.QueueAnswer(true);
    // Must stay unused. The one dialog call counted below is the constructor's; an open that went
    // on after the failed save would make it two.
    f.dialogs.QueueAnswer(f.dir.File("other.bin"));
    EXPECT_TRUE(f.dispatcher.OnCommand(kCommandOpen));
    EXPECT_TRUE(f.dialogs.Calls().size() == 1u);
    EXPECT_EQ(f.list.GetCellText(kColumnValue, 0), "changed");
    EXPECT_EQ(f.messages.Questions().size(), 2u);

    // No discards them; then the window closes.
    f.messages.QueueAnswer(false);
    // No attempts no save, so the failing write cannot hold the window open any longer.
    EXPECT_TRUE(f.dispatcher.OnCommand(kCommandExit));
    EXPECT_TRUE(f.window.Destroyed());
}

TEST(DispatcherTest, SaveCommandsNeverAsk) {
    ChangedDocument f;
    f.dialogs.QueueAnswer("");  // the export's dialog, cancelled
    EXPECT_TRUE(f.dispatcher.OnCommand(kCommandSaveToFile));
    // A cancelled export leaves the change pending, so the save below still has something to
    // write.
    EXPECT_TRUE(f.editor.documentChanged);
    f.Save();
    EXPECT_TRUE(f.messages.Questions().empty());
    EXPECT_EQ(ReadBytes(f.path), ExampleWithChangedFirstText());
}

TEST(DispatcherTest, LoadFromFileAsksThenImports) {
    ChangedDocument f;
    const std::string text = f.dir.File("texts.txt");
    // The second field is the entry's hash in hex: 1f is 31 and a0 is 160, as in the example file.
    WriteBytes(text, Bytes("1\t1f\tfrom file\r\n2\ta0\tsecond\r\n"));
    // No skips the save but not the import. Both imported texts differ from the listed ones, hence
    // the count of 2.
    f.messages.QueueAnswer(false);
    f.dialogs.QueueAnswer(text);
    EXPECT_TRUE(f.dispatcher.OnCommand(kCommandLoadFromFile));
    EXPECT_EQ(f.messages.Questions().size(), 1u);
    EXPECT_EQ(f.Column(kColumnValue), (std::vector<std::string>{"from file", "second"}));
    EXPECT_EQ(f.status.Part(0),
              Ui("Info_LoadingTextOK") + " " + Ui("Info_EntriesChanged") + ": 2");
}

TEST(DispatcherTest, ColumnClicksFlipOneDirectionForAllColumns) {
    EditorFixture f;
    LanguageFixture file;
    // Texts run from "k" down to "a" as IDs run from 1 to 11, so sorting by text ascending puts ID
    // 11 first.
    for (uint32_t i = 0; i < 11; ++i) {
        file.hashes.push_back(i);
        file.texts.push_back(std::string(1, static_cast<char>('k' - i)));
    }
    f.OpenBytes(file.Build());
    f.dispatcher.OnColumnClick(kColumnId);  // first click: descending
    EXPECT_EQ(f.list.GetCellText(kColumnId, 0), "11");
    EXPECT_EQ(f.list.GetCellText(kColumnId, 10), "1");
    f.dispatcher.OnColumnClick(kColumnValue);  // ascending, as text
    EXPECT_EQ(f.list.GetCellText(kColumnValue, 0), "a");
    EXPECT_EQ(f.list.GetCellText(kColumnId, 0), "11");
    // With a direction kept per column, this second click on the ID column would sort ascending
    // and put 1 first.
    f.dispatcher.OnColumnClick(kColumnId);  // descending again
    EXPECT_EQ(f.list.GetCellText(kColumnId, 0), "11");
    f.dispatcher.OnColumnClick(kColumnId);  // ascending, as numbers: 10 after 9
    // Rows count from 0. Sorted as text, the IDs would run 1, 10, 11, 2 and so on, with 7 in row 8
    // and 8 in row 9.
    EXPECT_EQ(f.list.GetCellText(kColumnId, 8), "9");
    EXPECT_EQ(f.list.GetCellText(kColumnId, 9), "10");
}

TEST(DispatcherTest, LanguageCommandsWriteTheSettingAndTellTheUser) {
    EditorFixture f;
    EXPECT_TRUE(f.dispatcher.OnCommand(kCommandPolski));
    EXPECT_EQ(f.settings.ReadString("Lang"), "POL");
    // Has to overwrite the value stored by the command before it.
    EXPECT_TRUE(f.dispatcher.OnCommand(kCommandEnglish));
    EXPECT_EQ(f.settings.ReadString("Lang"), "ENG");
    EXPECT_EQ(f.messages.Shown(),
              (std::vector<std::string>{"Language set to: Polski\nRestart application.",
                                        "Language set to: English\nRestart application."}));
    // The running program keeps its texts.
    EXPECT_EQ(f.uiText.Section(), "ENG");
}

TEST(DispatcherTest, WindowCommands) {
    EditorFixture f;
    EXPECT_TRUE(f.dispatcher.OnCommand(kCommandAbout));
    EXPECT_TRUE(f.dispatcher.OnCommand(kCommandFind));
    EXPECT_TRUE(f.dispatcher.OnCommand(kCommandUpdate));
    EXPECT_EQ(f.window.AboutShown(), 1);
    EXPECT_EQ(f.window.FindShown(), 1);
    EXPECT_EQ(f.window.WebPages(), (std::vector<std::string>{kUpdateUrl}));
    // False means that the dispatcher did not handle the identifier.
    EXPECT_FALSE(f.dispatcher.OnCommand(0));
    EXPECT_FALSE(f.dispatcher.OnCommand(32776));
    EXPECT_FALSE(f.window.Destroyed());

    // The configured address replaces kUpdateUrl. The fixture takes its configuration when
    // constructed, so a second one is needed.
    EditorFixture configured("[config]\r\nUpdateUrl=https://mirror.example.net/lexinor\r\n");
    EXPECT_TRUE(configured.dispatcher.OnCommand(kCommandUpdate));
    EXPECT_EQ(configured.window.WebPages(),
              (std::vector<std::string>{"https://mirror.example.net/lexinor"}));
}

}  // namespace
}  // namespace lexinor::test
