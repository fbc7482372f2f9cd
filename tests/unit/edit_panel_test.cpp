#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/editor_fixture.h"
#include "tests/unit/language_fixture.h"

namespace lexinor::test {
namespace {

LanguageFixture FourEntries() {
    LanguageFixture file;
    file.hashes = {0x10, 0x20, 0x30, 0x40};
    file.texts = {"delta", "alpha", "charlie", "bravo"};
    return file;
}

TEST(EditPanelTest, StartUp) {
    EditorFixture f;
    EXPECT_EQ(f.status.Part(0), "Lexinor " + Ui("Ready"));
    EXPECT_FALSE(f.window.ApplyEnabled());
    EXPECT_EQ(f.window.EditText(), "");
    EXPECT_FALSE(f.editor.tableLoaded);
    EXPECT_EQ(f.editor.tableName, "String error");  // no config.ini
}

TEST(EditPanelTest, ActivateEditApply) {
    EditorFixture f;
    f.OpenBytes(FourEntries().Build());
    f.Activate(2);
    EXPECT_EQ(f.editor.selectedRow, 2);
    EXPECT_EQ(f.window.EditText(), "charlie");
    EXPECT_EQ(f.status.Part(1), "30");
    f.Apply("CHARLIE");
    EXPECT_EQ(f.Column(kColumnValue),
              (std::vector<std::string>{"delta", "alpha", "CHARLIE", "bravo"}));
    EXPECT_TRUE(f.editor.documentChanged);
    // The edit box keeps its text.
    EXPECT_EQ(f.window.EditText(), "CHARLIE");

    f.Apply("");
    EXPECT_EQ(f.list.GetCellText(kColumnValue, 2), "");

    // Another activation replaces whatever was typed.
    f.window.TypeEditText("typed, never applied");
    f.Activate(0);
    EXPECT_EQ(f.window.EditText(), "delta");
}

TEST(EditPanelTest, ApplyUnchangedStillMarksTheDocumentChanged) {
    EditorFixture f;
    f.OpenBytes(FourEntries().Build());
    f.Activate(1);
    EXPECT_FALSE(f.editor.documentChanged);
    f.Apply(f.window.EditText());
    EXPECT_TRUE(f.editor.documentChanged);
    EXPECT_EQ(f.list.GetCellText(kColumnValue, 1), "alpha");
}

TEST(EditPanelTest, NoMarkNoActivation) {
    EditorFixture f;
    f.OpenBytes(FourEntries().Build());
    f.list.SetSelectionMark(-1);
    f.dispatcher.OnItemActivate();
    EXPECT_EQ(f.window.EditText(), "");
    EXPECT_EQ(f.status.Part(1), "");
    EXPECT_EQ(f.editor.selectedRow, 0);
}

// The edit box's text belongs to the entry it was taken from, wherever its row went.
TEST(EditPanelTest, ApplyFollowsTheEntryAfterASort) {
    EditorFixture f;
    f.OpenBytes(FourEntries().Build());
    f.Activate(0);                             // entry 1, "delta"
    f.dispatcher.OnColumnClick(kColumnValue);  // descending: delta, charlie, bravo, alpha
    f.dispatcher.OnColumnClick(kColumnValue);  // ascending: alpha, bravo, charlie, delta
    ASSERT_EQ(f.list.GetCellText(kColumnValue, 0), "alpha");
    f.Apply("DELTA");
    EXPECT_EQ(f.Column(kColumnValue),
              (std::vector<std::string>{"alpha", "bravo", "charlie", "DELTA"}));
    EXPECT_EQ(f.list.GetCellText(kColumnId, 3), "1");
}

TEST(EditPanelTest, ApplyFollowsTheEntryAfterTheSortOfASave) {
    EditorFixture f;
    const std::string path = f.OpenBytes(FourEntries().Build());
    f.dispatcher.OnColumnClick(kColumnValue);  // delta, charlie, bravo, alpha
    f.Activate(3);                             // entry 2, "alpha"
    f.Save();                                  // back in entry order
    f.Apply("ALPHA");
    EXPECT_EQ(f.Column(kColumnValue),
              (std::vector<std::string>{"delta", "ALPHA", "charlie", "bravo"}));
}

TEST(EditPanelTest, ApplyChangesNothingWhenTheEntryIsGone) {
    EditorFixture f;
    const std::string path = f.OpenBytes(FourEntries().Build());
    f.Activate(1);
    // Another open: the edit box is emptied and no entry is activated in the new document.
    f.Open(path);
    f.Apply("typed into the empty box");
    EXPECT_EQ(f.Column(kColumnValue), FourEntries().texts);

    // Rows replaced by ones that no longer carry the activated ID, or carry it twice.
    f.Activate(2);
    f.list.DeleteAllRows();
    f.list.InsertRow("1", 0);
    f.list.InsertRow("2", 1);
    f.list.InsertRow("7", 2);
    f.Apply("lost?");
    EXPECT_EQ(f.Column(kColumnValue), (std::vector<std::string>{"", "", ""}));
    f.Activate(0);
    f.list.SetCellText("1", kColumnId, 2);
    f.dispatcher.OnColumnClick(kColumnId);  // the activated row moves; two rows read "1"
    f.Apply("ambiguous");
    EXPECT_EQ(f.Column(kColumnValue), (std::vector<std::string>{"", "", ""}));
}

TEST(EditPanelTest, ApplyBeforeAnyActivationChangesNothing) {
    EditorFixture f;
    f.OpenBytes(FourEntries().Build());
    f.Apply("no row was chosen");
    EXPECT_EQ(f.Column(kColumnValue), FourEntries().texts);
}

}  // namespace
}  // namespace lexinor::test
