/*
 * Checks the exchange of the list's texts with tab-separated text files, from the row reader and
 * writer up to the editor's commands. Export writes the rows in the order shown; import parses the
 * file, plans the changes by ID and then sets the texts, so a refused file leaves the list alone.
 * The fixture tests queue a dialog answer before each command, then look at the status texts, the
 * rows and the documentChanged flag. The later tests continue through a save and read the language
 * file back, to show that each entry ends up with its own text.
 */
#include "editor/text_commands.h"
#include "exchange/text_exchange.h"
#include "exchange/text_import.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/language_file.h"
#include "tests/support/table_entry_list.h"
#include "tests/support/text_file_rows.h"
#include "tests/unit/editor_fixture.h"
#include "tests/unit/import_cases.h"
#include "tests/unit/language_fixture.h"
#include "tests/unit/large_file.h"
#include "tests/unit/test_files.h"

using common::kOfnExplorer;
using common::kOfnOverwritePrompt;
using common::ReplaceStep;

namespace lexinor {
namespace {

using test::Bytes;
using test::ParseTextRows;
using test::ReadBytes;
using test::TempDir;
using test::TextRow;
using test::WriteBytes;

void AddRow(TableEntryList& list, const std::string& id, const std::string& label,
            const std::string& value) {
    const int row = list.GetRowCount();
    list.InsertRow(id, row);
    list.SetCellText(label, kColumnLabel, row);
    list.SetCellText(value, kColumnValue, row);
}

std::vector<TextRow> RowsOf(const TableEntryList& list) {
    // Keeps the order in which the list holds its rows at the moment, so comparisons also cover
    // sorting.
    std::vector<TextRow> rows;
    for (const auto& row : list.Rows()) {
        rows.push_back(row.cells);
    }
    return rows;
}

// The editor over headless seams; the status texts of the start-up are left out.
class ExchangeCommands : public testing::Test, public test::EditorFixture {
protected:
    // The base fixture is constructed before this member is set, so the count covers the texts
    // written during start-up and StatusHistory begins right after them.
    ExchangeCommands() : startUpTexts_(status.History().size()) {}

    [[nodiscard]] std::vector<std::string> StatusHistory() const {
        std::vector<std::string> texts;
        for (std::size_t i = startUpTexts_; i < status.History().size(); ++i) {
            // Gives "part:text", so a text shown in the wrong part of the status bar fails the
            // comparison too.
            texts.push_back(std::to_string(status.History()[i].first) + ":" +
                            status.History()[i].second);
        }
        return texts;
    }

private:
    std::size_t startUpTexts_;
};

struct ImportCase {
    const char* name;
    std::string text;
    std::vector<TextRow> rows;
};

// A std::string made from a plain literal ends at its first zero byte. The explicit length keeps
// what follows: the case with the zero has 15 bytes, of which the reader should use the first 10.
std::string Text(const char* s, std::size_t n) {
    return {s, n};
}

// Every corner of the reader in one place; the reason is in each name.
const ImportCase kImportCases[] = {
    {"export_form",
     "1\t1a2b\tStart\r\n2\t9f3e0c41\tOptions\r\n",
     {{"1", "1a2b", "Start"}, {"2", "9f3e0c41", "Options"}}},
    {"last_line_without_crlf_runs_to_end",
     "1\ta\tx\r\n2\tb\tlast value",
     {{"1", "a", "x"}, {"2", "b", "last value"}}},
    {"blank_lines_after_last_tab_line_ignored", "1\ta\tx\r\n\r\n\r\n\r\n", {{"1", "a", "x"}}},
    {"blank_line_between_gives_empty_row",
     "1\ta\tx\r\n\r\n2\tb\ty\r\n",
     {{"1", "a", "x"}, {"", "", ""}, {"2", "b", "y"}}},
    {"two_fields_leave_value_empty", "1\ta\r\n2\tb\ty\r\n", {{"1", "a", ""}, {"2", "b", "y"}}},
    {"fourth_and_later_fields_dropped",
     "1\ta\tx\tfour\tfive\r\n2\tb\ty\r\n",
     {{"1", "a", "x"}, {"2", "b", "y"}}},
    {"lf_only_lines_give_one_row", "1\ta\tx\n2\tb\ty\n3\tc\tz\n", {{"1", "a", "x\n2"}}},
    {"cr_without_lf_loses_next_byte", "1\ta\tx\r2\tb\ty\r\n", {{"1", "a", "x"}, {"", "b", "y"}}},
    {"lf_inside_value_passes", "1\ta\tline\none\r\n", {{"1", "a", "line\none"}}},
    {"tab_inside_value_splits_it", "1\ta\tleft\tright\r\n", {{"1", "a", "left"}}},
    {"line_without_tab_after_last_tab_not_read", "1\ta\tx\r\nno tab here\r\n", {{"1", "a", "x"}}},
    {"short_lines_read_while_tabs_follow",
     "1\ta\tx\r\n2\tb\r\nc\td\r\n",
     {{"1", "a", "x"}, {"2", "b", ""}, {"c", "d", ""}}},
    {"field_after_last_tab_then_more_lines",
     "1\ta\tx\r\n2\tlast\r\nignored\r\n",
     {{"1", "a", "x"}, {"2", "last", ""}}},
    {"empty_file", "", {{"", "", ""}}},
    {"one_byte_file", "7", {{"", "", ""}}},
    {"one_tab_file", "\t", {{"", "", ""}}},
    {"two_bytes_without_separator", "ab", {{"ab", "", ""}}},
    {"crlf_only", "\r\n", {{"", "", ""}}},
    {"zero_byte_ends_text",
     Text("1\ta\tx\r\n2\tb\0\ty\r\n", 15),
     {{"1", "a", "x"}, {"2", "b", ""}}},
    // The byte after a CR is skipped even when it is a TAB; no row is started this close to
    // the end, so the last field has nowhere to go.
    {"cr_then_tab_near_end_drops_last_field", "a\r\tb", {{"a", "", ""}}},
    {"trailing_cr_after_tab", "1\t\r", {{"1", "", ""}}},
};

// Rows end at CRLF and fields at TAB, and the odd cases follow from that. With bare LF line ends
// the third field runs on to the next TAB and becomes "x", LF, "2", and the later fields are
// dropped. A CR ends the row and swallows the byte after it, so in "x", CR, "2", TAB, "b" the "2"
// is lost and the next row starts with an empty ID.
TEST(TextImport, ReadsEveryCornerOfTheFormat) {
    TempDir dir;
    for (const ImportCase& c : kImportCases) {
        EXPECT_EQ(ParseTextRows(Bytes(c.text)), c.rows) << c.name;
        // The same through a file, read as the import reads it.
        WriteBytes(dir.File("in.txt"), Bytes(c.text));
        std::vector<uint8_t> bytes;
        // Reading through a file must hand over the same bytes, including zeros, bare LFs and an
        // empty file, with no line end conversion.
        ASSERT_TRUE(ReadTextFile(dir.File("in.txt"), bytes)) << c.name;
        EXPECT_EQ(ParseTextRows(bytes), c.rows) << c.name;
    }
}

TEST(TextImport, FieldsOfAnyLengthAreReadWhole) {
    // 70000 is more than a 16-bit length can hold, so a counter of that size or a fixed field
    // buffer would show up here.
    const std::string longValue(70000, 'q');
    const auto rows =
        ParseTextRows(Bytes("1\t" + std::string(3000, 'L') + "\t" + longValue + "\r\n"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][1].size(), 3000u);
    EXPECT_EQ(rows[0][2], longValue);
}

TEST(TextExport, TwoEntryExampleIsWrittenByteForByte) {
    TempDir dir;
    TableEntryList list;
    AddRow(list, "1", "1a2b", "Start");
    AddRow(list, "2", "9f3e0c41", "Options");
    ASSERT_EQ(WriteListAsText(list, dir.File("out.txt")), 0);
    // A TAB (0x09) separates the fields and CR LF (0x0D 0x0A) ends each row, including the last
    // one. The rows take 14 and 20 bytes, and there is no mark or header before them.
    const std::vector<uint8_t> expected = {0x31, 0x09, 0x31, 0x61, 0x32, 0x62, 0x09, 0x53, 0x74,
                                           0x61, 0x72, 0x74, 0x0D, 0x0A, 0x32, 0x09, 0x39, 0x66,
                                           0x33, 0x65, 0x30, 0x63, 0x34, 0x31, 0x09, 0x4F, 0x70,
                                           0x74, 0x69, 0x6F, 0x6E, 0x73, 0x0D, 0x0A};
    EXPECT_EQ(ReadBytes(dir.File("out.txt")), expected);

    // The rows go out in the order the list shows them.
    list.SortByColumn(kColumnValue, false, true);
    ASSERT_EQ(WriteListAsText(list, dir.File("sorted.txt")), 0);
    EXPECT_EQ(ReadBytes(dir.File("sorted.txt")),
              Bytes("2\t9f3e0c41\tOptions\r\n1\t1a2b\tStart\r\n"));
}

// The result is 0 on success, -1 for a list without rows and -2 when the target cannot be written.
// The empty list is refused before a file is created.
TEST(TextExport, RefusesAnEmptyListAndAnUnwritableTarget) {
    TempDir dir;
    TableEntryList list;
    EXPECT_EQ(WriteListAsText(list, dir.File("empty.txt")), -1);
    EXPECT_FALSE(test::Exists(dir.File("empty.txt")));

    AddRow(list, "1", "0", "x");
    EXPECT_EQ(WriteListAsText(list, dir.File("no such folder/out.txt")), -2);

    // A read-only file is replaced, as the system's file functions let it be.
    WriteBytes(dir.File("ro.txt"), Bytes("old"));
    test::SetReadOnly(dir.File("ro.txt"), true);
    EXPECT_EQ(WriteListAsText(list, dir.File("ro.txt")), 0);
    EXPECT_EQ(ReadBytes(dir.File("ro.txt")), Bytes("1\t0\tx\r\n"));

    // A write that fails leaves the file it was to replace whole.
    AddRow(list, "2", "0", "y");
    // The guard stays in force to the end of the test, so it is created only after the writes that
    // have to succeed.
    test::ReplaceSeamGuard seam;
    seam.FailAt(ReplaceStep::Write, 28);
    EXPECT_EQ(WriteListAsText(list, dir.File("ro.txt")), -2);
    // The list has two rows by now, but the file must still show the one row of the last
    // successful export.
    EXPECT_EQ(ReadBytes(dir.File("ro.txt")), Bytes("1\t0\tx\r\n"));
}

TEST(TextImport, ExportedRowsReadBackWholeWithRedrawingOff) {
    TempDir dir;
    TableEntryList source;
    AddRow(source, "1", "1a2b", std::string(5000, 'v'));
    // The LF inside the value survives because only CR ends a row for the reader; the empty value
    // of the third row tests a TAB directly before the line end.
    AddRow(source, "2", "a label", "two\nlines");
    AddRow(source, "3", "ff", "");
    ASSERT_EQ(WriteListAsText(source, dir.File("t.txt")), 0);

    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadTextFile(dir.File("t.txt"), bytes));
    EXPECT_EQ(ParseTextRows(bytes), RowsOf(source));
    // Into the same entries with other texts: every text comes back, set with redrawing off.
    TableEntryList list;
    AddRow(list, "1", "1a2b", "old");
    AddRow(list, "2", "a label", "old");
    AddRow(list, "3", "ff", "old");
    // Taken after the AddRow calls, so that only rows inserted by the import itself would change
    // the count.
    const int insertedBefore = list.RowsInsertedWhileDrawing();
    // Planning reads the list and the file without changing a row; ApplyTextImport then does the
    // writing. A refused plan therefore has nothing to undo.
    const ImportPlan plan = PlanTextImport(list, bytes);
    ASSERT_FALSE(plan.Refused());
    ApplyTextImport(list, plan);
    EXPECT_EQ(RowsOf(list), RowsOf(source));
    // Exactly one switch off and one switch on: the texts are set with drawing off, and the list
    // is drawn again at the end.
    EXPECT_EQ(list.RedrawCalls(), (std::vector<bool>{false, true}));
    EXPECT_EQ(list.RowsInsertedWhileDrawing(), insertedBefore);
    EXPECT_EQ(list.AutoSizeCount(), 1);
}

TEST(TextImport, AFileThatCannotBeReadGivesNoBytes) {
    TempDir dir;
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(ReadTextFile(dir.File("missing.txt"), bytes));
    EXPECT_TRUE(bytes.empty());
}

TEST_F(ExchangeCommands, ExportAsksForATextFileAndReports) {
    AddRow(list, "1", "1a2b", "Start");
    // Set beforehand to show that an export does not clear the flag. Writing a text file is no
    // save of the language file.
    editor.documentChanged = true;
    dialogs.QueueAnswer(dir.File("out.txt"));
    EXPECT_TRUE(ExportTexts(editor));

    ASSERT_EQ(dialogs.Calls().size(), 1u);
    const FileDialogCall& call = dialogs.Calls()[0];
    EXPECT_TRUE(call.save);
    EXPECT_EQ(call.owner, kMainWindow);
    EXPECT_EQ(call.filter.description, "TextFiles (*.txt)");
    EXPECT_EQ(call.filter.pattern, "*.txt");
    EXPECT_EQ(call.defaultExtension, "txt");
    // The overwrite prompt belongs to the save dialog only; the import test expects the Explorer
    // flag alone.
    EXPECT_EQ(call.flags, kOfnExplorer | kOfnOverwritePrompt);
    EXPECT_EQ(StatusHistory(), (std::vector<std::string>{"0:text of Info_TextSaveOK"}));
    EXPECT_EQ(ReadBytes(dir.File("out.txt")), Bytes("1\t1a2b\tStart\r\n"));
    EXPECT_TRUE(editor.documentChanged);
    EXPECT_EQ(list.GetRowCount(), 1);
}

TEST_F(ExchangeCommands, ExportOfNoRowsFailsAndCancelSaysNothing) {
    dialogs.QueueAnswer(dir.File("out.txt"));
    // ExportTexts returns true even though the export failed, because the dialog was answered and
    // the failure is in the status text. Only the cancelled dialog below gives false.
    EXPECT_TRUE(ExportTexts(editor));
    EXPECT_EQ(StatusHistory(), (std::vector<std::string>{"0:text of Error_SaveFailed"}));
    EXPECT_FALSE(test::Exists(dir.File("out.txt")));

    AddRow(list, "1", "0", "x");
    dialogs.QueueAnswer("");
    EXPECT_FALSE(ExportTexts(editor));
    // Still the one text of the failed export, so cancelling added nothing.
    EXPECT_EQ(StatusHistory().size(), 1u);
}

TEST_F(ExchangeCommands, ImportAsksForATextFileAndSetsTextsByIdInASortedList) {
    // The rows stand in the order 2, 1, 3, so an import that went by position would put "new one"
    // into the entry with ID 2.
    AddRow(list, "2", "1", "old two");
    AddRow(list, "1", "0", "old one");
    AddRow(list, "3", "2", "old three");
    // Row order, ID and Label cells of the file mean nothing: the ID alone finds the entry.
    WriteBytes(dir.File("in.txt"), Bytes("1\tother label\tnew one\r\n3\t2\told three\r\n"));
    dialogs.QueueAnswer(dir.File("in.txt"));
    // Row 1 gets its text despite the other label. Row 3 brings the text it already has and is not
    // counted, so the status reports one change. Entry 2 is not in the file and keeps its text.
    EXPECT_TRUE(ImportTexts(editor));

    ASSERT_EQ(dialogs.Calls().size(), 1u);
    const FileDialogCall& call = dialogs.Calls()[0];
    EXPECT_FALSE(call.save);
    EXPECT_EQ(call.owner, kMainWindow);
    EXPECT_EQ(call.filter.description, "TextFiles (*.txt)");
    EXPECT_EQ(call.filter.pattern, "*.txt");
    EXPECT_EQ(call.defaultExtension, "txt");
    EXPECT_EQ(call.flags, kOfnExplorer);
    EXPECT_EQ(call.initialDirectory, "");
    EXPECT_EQ(StatusHistory(), (std::vector<std::string>{"0:text of Working_LoadingText",
                                                         "0:text of Info_LoadingTextOK text of "
                                                         "Info_EntriesChanged: 1"}));
    EXPECT_EQ(RowsOf(list),
              (std::vector<TextRow>{
                  {"2", "1", "old two"}, {"1", "0", "new one"}, {"3", "2", "old three"}}));
    EXPECT_TRUE(editor.documentChanged);
}

TEST_F(ExchangeCommands, ImportThatChangesNoTextLeavesTheDocumentUnchanged) {
    AddRow(list, "1", "0", "same");
    // One row with the text already in the list, one blank line and one ID without an entry. Only
    // the last counts as not used; the blank line is passed over.
    WriteBytes(dir.File("in.txt"), Bytes("1\t0\tsame\r\n\r\n9\t0\tnowhere\r\n"));
    dialogs.QueueAnswer(dir.File("in.txt"));
    EXPECT_TRUE(ImportTexts(editor));
    EXPECT_EQ(status.Part(0),
              "text of Info_LoadingTextOK text of Info_EntriesChanged: 0, text of "
              "Info_RowsNotUsed: 1");
    EXPECT_FALSE(editor.documentChanged);
    // With nothing to set, the import does not even switch redrawing off.
    EXPECT_EQ(list.RedrawCalls(), std::vector<bool>{});
}

// A file that cannot be read or is refused changes nothing: not the rows, not the flag.
TEST_F(ExchangeCommands, FailedOrRefusedImportKeepsEverythingAndCancelSaysNothing) {
    AddRow(list, "1", "0", "kept");
    dialogs.QueueAnswer("");
    EXPECT_FALSE(ImportTexts(editor));
    EXPECT_TRUE(StatusHistory().empty());

    WriteBytes(dir.File("lf.txt"), Bytes("1\t0\tnew\n"));
    // The literal is split because a hex escape takes every hex digit that follows: "\xBF1" would
    // be read as a single escape.
    WriteBytes(dir.File("bom.txt"), Bytes("\xEF\xBB\xBF"
                                          "1\t0\tnew\r\n"));
    // An empty name stands for the folder itself, which cannot be read as a file. The other rows
    // pair a missing file, bare LF line ends and a UTF-8 mark with the message each has to give.
    const struct {
        std::string path;
        const char* key;
    } cases[] = {{dir.File("missing.txt"), "Error_LoadingTextFailed"},
                 {dir.File(""), "Error_LoadingTextFailed"},
                 {dir.File("lf.txt"), "Error_LoadingTextLineEnds"},
                 {dir.File("bom.txt"), "Error_LoadingTextUtf8"}};
    // Both starting values are needed: with false alone, an import that wrongly clears the flag
    // would pass, and with true alone, one that wrongly sets it.
    for (const bool changedBefore : {false, true}) {
        for (const auto& c : cases) {
            editor.documentChanged = changedBefore;
            dialogs.QueueAnswer(c.path);
            // Unlike ExportTexts, ImportTexts returns false for a failure as well as for a
            // cancelled dialog. The status text tells the two apart.
            EXPECT_FALSE(ImportTexts(editor)) << c.path;
            EXPECT_EQ(status.Part(0), test::Ui(c.key)) << c.path;
            EXPECT_EQ(RowsOf(list), (std::vector<TextRow>{{"1", "0", "kept"}})) << c.path;
            EXPECT_EQ(editor.documentChanged, changedBefore) << c.path;
        }
    }
}

TEST_F(ExchangeCommands, ExportThatRunsOutOfMemoryWritesNothing) {
    AddRow(list, "1", "1a2b", "Start");
    WriteBytes(dir.File("out.txt"), Bytes("kept"));
    // The failure comes while the rows are read from the list, before the target is replaced, so
    // its old content has to survive.
    list.FailCellReads(true);
    dialogs.QueueAnswer(dir.File("out.txt"));
    EXPECT_TRUE(ExportTexts(editor));
    list.FailCellReads(false);
    EXPECT_EQ(status.Part(0), "text of Error_SaveFailed");
    EXPECT_EQ(ReadBytes(dir.File("out.txt")), Bytes("kept"));
}

TEST_F(ExchangeCommands, ImportThatRunsOutOfMemoryFailsWithItsMessage) {
    WriteBytes(dir.File("in.txt"), Bytes("1\t0\tnew one\r\n2\t1\tnew two\r\n"));
    // Memory runs out either while the import is planned or while the texts are being set. The two
    // leave different states: in the first nothing has changed, in the second the first text is
    // already in place.
    for (const bool whileApplying : {false, true}) {
        SCOPED_TRACE(whileApplying ? "while setting the texts" : "while reading the rows");
        list.DeleteAllRows();
        AddRow(list, "1", "0", "old one");
        AddRow(list, "2", "1", "old two");
        editor.documentChanged = false;
        if (whileApplying) {
            list.FailCellWrite(kColumnValue, 1);  // the second text
        } else {
            list.FailCellReads(true);
        }
        dialogs.QueueAnswer(dir.File("in.txt"));
        EXPECT_FALSE(ImportTexts(editor));
        // Has to come before the GetCellText checks below, which read cells themselves.
        list.FailCellReads(false);
        EXPECT_EQ(status.Part(0), "text of Error_LoadingTextFailed");
        // Holds in both rounds: an import that breaks off between switching redrawing off and on
        // must still switch it on, or the list would stay frozen.
        EXPECT_TRUE(list.RedrawOn());
        // Nothing changed before the texts were set; once they were, the document may have.
        EXPECT_EQ(list.GetCellText(kColumnValue, 0), whileApplying ? "new one" : "old one");
        EXPECT_EQ(list.GetCellText(kColumnValue, 1), "old two");
        // Once a text may have been replaced the document counts as changed, even though the
        // import failed. Otherwise the new first text could be lost without a question.
        EXPECT_EQ(editor.documentChanged, whileApplying);
    }
}

TEST_F(ExchangeCommands, ImportOfA2GiBFileFailsWithoutReadingIt) {
    AddRow(list, "1", "0", "kept");
    // The file begins with a valid row and continues with zeros, which end the text for the
    // reader. By its contents alone it would change "kept" to "one", so the failure can only come
    // from its size.
    test::WriteSparseFile(dir.File("big.txt"), Bytes("1\t0\tone\r\n"), test::kTwoGiB);
    dialogs.QueueAnswer(dir.File("big.txt"));
    EXPECT_FALSE(ImportTexts(editor));
    EXPECT_EQ(RowsOf(list), (std::vector<TextRow>{{"1", "0", "kept"}}));
    EXPECT_EQ(status.Part(0), "text of Error_LoadingTextFailed");
}

std::vector<std::string> TextsIn(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadBytes(path);
    EXPECT_EQ(CheckLanguageFile(bytes), LanguageFileCheck::Accepted);
    const LanguageFileView view(bytes);
    std::vector<std::string> texts;
    for (uint32_t i = 0; i < view.EntryCount(); ++i) {
        // Copied into strings, because the bytes under the view are gone when the function
        // returns.
        texts.emplace_back(view.Text(i));
    }
    return texts;
}

// Whatever the sort when the texts went out, a save after reading them back gives every entry
// its own text: the save puts the rows back in ID order.
TEST(TextExchangeRoundTrip, EveryColumnSortGivesEachEntryItsOwnTextAfterASave) {
    test::LanguageFixture f;
    // Eleven entries give IDs of two digits, where order as text (1, 10, 11, 2) differs from order
    // by number. The hashes include 0 and the largest 32-bit value.
    f.hashes = {0x1a2b, 0x9f3e0c41, 0, 0xffffffff, 7, 12, 0x100, 0xff, 9, 10, 11};
    // Chosen to make sorting and parsing hard: an empty text, one with an LF, a long one, letters
    // that differ only in case, and numbers that order differently as text.
    f.texts = {"Start", "Options", "",   "two\nlines", std::string(3000, 'x'), "B", "b",
               "a",     "Quit",    "10", "9"};
    for (int column = 0; column < kColumnCount; ++column) {
        for (int clicks = 1; clicks <= 2; ++clicks) {
            // A new fixture for each round, so that no sort order or queued answer carries over
            // from the one before.
            test::EditorFixture fx;
            const std::string path = fx.OpenBytes(f.Build());
            for (int k = 0; k < clicks; ++k) {
                fx.dispatcher.OnColumnClick(column);
            }
            fx.dialogs.QueueAnswer(fx.dir.File("texts.txt"));
            // The export writes the rows in the sorted order and the import finds each entry by
            // ID, so the file's order must have no effect on the result.
            ASSERT_TRUE(fx.dispatcher.OnCommand(kCommandSaveToFile));
            fx.dialogs.QueueAnswer(fx.dir.File("texts.txt"));
            ASSERT_TRUE(fx.dispatcher.OnCommand(kCommandLoadFromFile));
            ASSERT_EQ(fx.list.GetRowCount(), static_cast<int>(f.texts.size()));
            fx.Save();

            const std::string where =
                "column " + std::to_string(column) + ", clicks " + std::to_string(clicks);
            EXPECT_EQ(fx.status.Part(0), test::Ui("Info_SaveOK")) << where;
            EXPECT_EQ(TextsIn(path), f.texts) << where;
            // No text was changed, so after the save has sorted the rows back the whole image must
            // equal the original, and so must the backup.
            EXPECT_EQ(ReadBytes(path), f.Build()) << where;
            EXPECT_EQ(ReadBytes(path + ".bak"), f.Build()) << where;
        }
    }
}

// An import is a change: opening another file right after it offers to save first, instead of
// dropping every imported text.
TEST(TextExchangeRoundTrip, OpeningAnotherFileAfterAnImportOffersToSave) {
    test::LanguageFixture f;
    f.hashes = {1, 2};
    f.texts = {"one", "two"};
    test::EditorFixture fx;
    const std::string path = fx.OpenBytes(f.Build());
    // The first column is the entry's ID, counted from 1 in the order of the table; the hashes
    // appear only as labels.
    WriteBytes(fx.dir.File("in.txt"), Bytes("1\t1\tjeden\r\n2\t2\tdwa\r\n"));
    fx.dialogs.QueueAnswer(fx.dir.File("in.txt"));
    ASSERT_TRUE(fx.dispatcher.OnCommand(kCommandLoadFromFile));
    EXPECT_TRUE(fx.messages.Questions().empty());

    // The answer is queued before the second file is opened, since the question comes up during
    // that call. Yes makes the editor save the first file before it goes on.
    fx.messages.QueueAnswer(true);
    fx.OpenBytes(f.Build(), "other.bin");
    EXPECT_EQ(fx.messages.Questions(), (std::vector<std::string>{test::Ui("QuestionSaveChanges")}));
    // Reads the first file, not "other.bin", to prove that the imported texts reached the disk
    // before the document was replaced.
    EXPECT_EQ(TextsIn(path), (std::vector<std::string>{"jeden", "dwa"}));
}

// The table of import files through List > Load from file and File > Save.
TEST(TextImportCases, ThroughTheEditorsImportAndSave) {
    for (const test::ImportCase& c : test::ImportCases()) {
        test::EditorFixture fx;
        const std::vector<uint8_t> original = test::ImportDocument().Build();
        const std::string path = fx.OpenBytes(original);
        const std::string in = fx.dir.File("in.txt");
        // A case without file contents writes nothing, so the import is pointed at a path that
        // does not exist.
        if (c.file) {
            WriteBytes(in, Bytes(*c.file));
        }
        fx.dialogs.QueueAnswer(in);
        // The command counts as handled even when the import is refused, so this holds for the
        // error cases too; their outcome is checked through the status text.
        ASSERT_TRUE(fx.dispatcher.OnCommand(kCommandLoadFromFile)) << c.name;
        // Builds the success message: with 2 changed entries and 1 unused row it ends in ": 2, "
        // and the text for unused rows with ": 1". The second part is left out when every row was
        // used.
        std::string expected = test::Ui("Info_LoadingTextOK") + " " +
                               test::Ui("Info_EntriesChanged") + ": " + std::to_string(c.changed);
        if (c.rowsNotUsed > 0) {
            expected += ", " + test::Ui("Info_RowsNotUsed") + ": " + std::to_string(c.rowsNotUsed);
        }
        // A case that names an error expects that message alone, without counts.
        EXPECT_EQ(fx.status.Part(0), c.editorError ? test::Ui(c.editorError) : expected) << c.name;
        EXPECT_EQ(fx.editor.documentChanged, c.changed > 0) << c.name;
        // One row per entry, with the document's own ID and Label cells.
        EXPECT_EQ(fx.Column(kColumnId), (std::vector<std::string>{"1", "2", "3", "4"})) << c.name;
        EXPECT_EQ(fx.Column(kColumnLabel),
                  (std::vector<std::string>{"1a2b", "9f3e0c41", "ff", "10"}))
            << c.name;
        // Saved in every case, also after a refused import, so that a row damaged by the import
        // would show up in the file.
        fx.Save();
        EXPECT_EQ(TextsIn(path), c.editorTexts) << c.name;
        if (c.changed == 0) {
            // The texts alone would not reveal a changed hash, offset or header field, so the
            // whole file is compared when nothing was imported.
            EXPECT_EQ(ReadBytes(path), original) << c.name;
        }
    }
}

}  // namespace
}  // namespace lexinor
