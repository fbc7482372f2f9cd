#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/document.h"
#include "core/language_file.h"
#include "tests/unit/allocation_probe.h"
#include "tests/unit/editor_fixture.h"
#include "tests/unit/language_fixture.h"
#include "tests/unit/large_file.h"

using common::FileExists;

namespace lexinor::test {
namespace {

TEST(DocumentTest, OpenListsEveryEntry) {
    EditorFixture f;
    LanguageFixture file;
    file.hashes = {0, 31, 4294967295u};
    file.texts = {"", "Start", "Options"};
    const std::string path = f.OpenBytes(file.Build());

    EXPECT_EQ(f.Column(kColumnId), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(f.Column(kColumnLabel), (std::vector<std::string>{"0", "1f", "ffffffff"}));
    EXPECT_EQ(f.Column(kColumnValue), (std::vector<std::string>{"", "Start", "Options"}));
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(f.list.Rows()[static_cast<std::size_t>(r)].itemData, r);
    }
    EXPECT_EQ(f.window.Title(), path + " - Lexinor by Corvane");
    EXPECT_EQ(f.status.Part(0), Ui("Info_Loaded"));
    EXPECT_EQ(f.status.Part(2), Ui("Records") + ": 3");
    EXPECT_TRUE(f.editor.documentOpen);
    EXPECT_TRUE(f.window.DocumentMenusEnabled());
    EXPECT_TRUE(f.window.ApplyEnabled());
    // Filled without a repaint per row, fitted once; no labels, so column 1 keeps its width.
    EXPECT_EQ(f.list.RowsInsertedWhileDrawing(), 0);
    EXPECT_TRUE(f.list.RedrawOn());
    EXPECT_EQ(f.list.AutoSizeCount(), 1);
    EXPECT_EQ(f.list.ColumnWidths()[kColumnLabel], 100);

    ASSERT_EQ(f.dialogs.Calls().size(), 1u);
    const FileDialogCall& call = f.dialogs.Calls()[0];
    EXPECT_FALSE(call.save);
    EXPECT_EQ(call.owner, EditorFixture::kMainWindow);
    EXPECT_EQ(call.filter.description, "Language (*.bin)");
    EXPECT_EQ(call.filter.pattern, "*.bin");
    EXPECT_EQ(call.defaultExtension, "bin");
    EXPECT_EQ(call.flags, 0x1000u);
    EXPECT_EQ(call.initialDirectory, "");
}

TEST(DocumentTest, ZeroEntriesOpenWhateverTheTableOffset) {
    // With no entries no offset is read or written: a table over the header or past the end of
    // the file does not matter.
    for (const uint32_t tableOffset : {16u, 0u, 0xfffffff8u}) {
        SCOPED_TRACE(tableOffset);
        EditorFixture f;
        LanguageFixture file;
        file.tableOffset = tableOffset;
        const std::string path = f.OpenBytes(file.Build());
        EXPECT_EQ(f.list.GetRowCount(), 0);
        EXPECT_EQ(f.status.Part(2), Ui("Records") + ": 0");
        EXPECT_TRUE(f.editor.documentOpen);
        EXPECT_TRUE(f.window.DocumentMenusEnabled());
        // Nothing to save: refused, the file untouched.
        f.Save();
        EXPECT_EQ(f.status.Part(0), Ui("Error_ProcFailedSize"));
        EXPECT_EQ(ReadBytes(path), file.Build());
    }
}

// An open that reads a file whole first takes room for all of it: of the files below, at
// least 1 MiB. Room beyond 64 MiB is refused, so that a wrong read of 2 GiB fails at once.
constexpr std::size_t kWholeFileRoom = std::size_t{1} << 20;
constexpr std::size_t kRefusedRoom = std::size_t{64} << 20;

TEST(DocumentTest, RefusedOnTheHeaderAloneWhateverTheFileSize) {
    LanguageFixture otherId;
    otherId.chunkId = 0x39001;
    LanguageFixture oldVersion;
    oldVersion.version = 15;
    LanguageFixture good;
    good.hashes = {1};
    good.texts = {"A"};
    struct Case {
        const char* why;
        std::vector<uint8_t> head;
        uint64_t size;
        std::string shown;
        int wholeReads;
    };
    const Case cases[] = {
        {"1 MiB, other chunk id", otherId.Build(), 1 << 20, Ui("Error_NotSupported"), 0},
        {"1 MiB, version 15", oldVersion.Build(), 1 << 20,
         Ui("Error_WrongVersion") + " Tarvo:U, U2, MW!", 0},
        {"2 GiB, other chunk id", otherId.Build(), kTwoGiB, Ui("Error_NotSupported"), 0},
        {"2 GiB, version 15", oldVersion.Build(), kTwoGiB,
         Ui("Error_WrongVersion") + " Tarvo:U, U2, MW!", 0},
        // A good header, but too long to be read whole.
        {"2 GiB, language file", good.Build(), kTwoGiB, Ui("Error_InvalidSize"), 0},
        // Its length cut to 32 bits would be 64 bytes.
        {"4 GiB + 64, language file", good.Build(), 2 * kTwoGiB + 64, Ui("Error_InvalidSize"), 0},
        {"1 MiB, language file", good.Build(), 1 << 20, Ui("Info_Loaded"), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EditorFixture f;
        const std::string path = f.dir.File("big.bin");
        WriteSparseFile(path, c.head, c.size);
        std::size_t wholeReads = 0;
        {
            const LargeAllocationProbe probe(kWholeFileRoom, kRefusedRoom);
            f.Open(path);
            wholeReads = probe.Count();
        }
        EXPECT_EQ(f.status.Part(0), c.shown);
        EXPECT_EQ(wholeReads > 0, c.wholeReads == 1);
        EXPECT_EQ(f.editor.documentOpen, c.wholeReads == 1);
    }
}

TEST(DocumentTest, AnOpenThatRunsOutOfMemoryLeavesNoDocument) {
    // Larger than any other allocation of the open, so that room for the whole file is what
    // runs out.
    LanguageFixture file;
    file.hashes = {1, 2, 3};
    file.texts = {"A", "B", std::string(kWholeFileRoom, 'C')};
    for (const bool whileListing : {false, true}) {
        SCOPED_TRACE(whileListing ? "while listing the rows" : "while reading the file");
        EditorFixture f;
        const std::string path = f.dir.File("file.bin");
        WriteBytes(path, file.Build());
        if (whileListing) {
            f.list.FailCellWrite(kColumnValue, 1);
            f.Open(path);
        } else {
            const LargeAllocationProbe probe(kWholeFileRoom, kWholeFileRoom);
            f.Open(path);
            EXPECT_GT(probe.Count(), 0u);
        }
        EXPECT_EQ(f.status.Part(0), Ui("Error_InvalidSize"));
        EXPECT_EQ(f.status.Part(2), "");
        EXPECT_EQ(f.list.GetRowCount(), 0);
        EXPECT_TRUE(f.list.RedrawOn());
        EXPECT_EQ(f.window.Title(), "Lexinor by Corvane");
        EXPECT_FALSE(f.editor.documentOpen);
        EXPECT_TRUE(f.editor.document.fileBytes.empty());
        EXPECT_FALSE(f.window.DocumentMenusEnabled());
        EXPECT_FALSE(f.window.ApplyEnabled());
    }
}

TEST(DocumentTest, RefusedFilesLeaveNoDocument) {
    struct Case {
        const char* why;
        std::vector<uint8_t> bytes;  // empty: no file at all
        std::string shown;
    };
    LanguageFixture otherId;
    otherId.chunkId = 0x39001;
    otherId.version = 15;  // the identifier is tested first
    LanguageFixture oldVersion;
    oldVersion.version = 15;
    LanguageFixture tableBeyondEnd;
    tableBeyondEnd.hashes = {1};
    tableBeyondEnd.texts = {"A"};
    auto shortTable = tableBeyondEnd.Build();
    shortTable.resize(30);
    // 260 KB whose entries all point at one text: 2 GB listed.
    LanguageFixture shared;
    shared.hashes.assign(20000, 1);
    shared.texts = {std::string(100 * 1024, 'x')};
    const std::vector<Case> cases = {
        {"missing file", {}, Ui("Error_InvalidSize")},
        {"other chunk id", otherId.Build(), Ui("Error_NotSupported")},
        {"version 15", oldVersion.Build(), Ui("Error_WrongVersion") + " Tarvo:U, U2, MW!"},
        {"shorter than the header", {0x00, 0x90, 0x03, 0x00, 1, 2}, Ui("Error_InvalidSize")},
        {"entry table past the end", shortTable, Ui("Error_InvalidSize")},
        {"20,000 entries sharing one 100 KB text", shared.Build(), Ui("Error_InvalidSize")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EditorFixture f;
        // A document is open before: the refused open drops it all the same.
        LanguageFixture old;
        old.hashes = {7};
        old.texts = {"old"};
        f.OpenBytes(old.Build(), "old.bin");
        ASSERT_TRUE(f.editor.documentOpen);
        const std::string path = f.dir.File("refused.bin");
        if (!c.bytes.empty()) {
            WriteBytes(path, c.bytes);
        }
        f.Open(path);
        EXPECT_EQ(f.status.Part(0), c.shown);
        EXPECT_EQ(f.list.GetRowCount(), 0);
        EXPECT_EQ(f.window.Title(), "Lexinor by Corvane");
        EXPECT_FALSE(f.editor.documentOpen);
        EXPECT_TRUE(f.editor.document.fileBytes.empty());
        EXPECT_FALSE(f.window.DocumentMenusEnabled());
        EXPECT_FALSE(f.window.ApplyEnabled());
    }
}

TEST(DocumentTest, ListedTextsCountEachSharedCopyAgainstTheBound) {
    LanguageFixture f;
    f.hashes = {1, 2, 3};
    f.texts = {"0123456789"};  // the other two entries point at it as well
    const std::vector<uint8_t> bytes = f.Build();
    EXPECT_TRUE(ListedTextsWithin(bytes, 30));
    EXPECT_FALSE(ListedTextsWithin(bytes, 29));

    const uint64_t kMiB = uint64_t{1} << 20;
    const struct {
        uint64_t fileSize;
        uint64_t bound;
    } bounds[] = {{0, 256 * kMiB}, {64 * kMiB, 256 * kMiB}, {100 * kMiB, 400 * kMiB},
                  {1024 * kMiB, INT32_MAX}};
    for (const auto& b : bounds) {
        EXPECT_EQ(ListedTextBound(b.fileSize), b.bound) << b.fileSize;
    }
}

// A save never writes texts beyond what an open of the file would list.
TEST(DocumentTest, ASaveOfTextsPastTheBoundWritesNothing) {
    TempDir dir;
    LanguageFixture f;
    f.hashes = {1, 2};
    f.texts = {"a", "b"};
    const std::string path = dir.File("big.bin");
    WriteBytes(path, f.Build());
    LanguageDocument document;
    ASSERT_EQ(document.Read(path), LanguageFileCheck::Accepted);
    const std::string half(static_cast<std::size_t>(ListedTextBound(document.fileSize) / 2) + 1, 'x');
    const SaveOutcome saved =
        document.Save([&half](uint32_t, std::string& text) { text = half; }, nullptr);
    EXPECT_EQ(saved.kind, SaveKind::TooLarge);
    EXPECT_EQ(MessageKeyOf(saved.kind), "Error_SaveFailed");
    EXPECT_EQ(ReadBytes(path), f.Build());
    EXPECT_FALSE(FileExists(path + ".bak"));
}

TEST(DocumentTest, CancelledOpenClosesTheDocument) {
    EditorFixture f;
    const std::string startText = f.status.Part(0);
    f.Open("");  // no document yet: part 0 keeps its text
    EXPECT_EQ(f.status.Part(0), startText);

    LanguageFixture file;
    file.hashes = {5, 6};
    file.texts = {"one", "two"};
    f.OpenBytes(file.Build());
    f.Activate(1);
    EXPECT_EQ(f.window.EditText(), "two");
    EXPECT_EQ(f.status.Part(1), "6");

    f.Open("");
    EXPECT_EQ(f.list.GetRowCount(), 0);
    EXPECT_EQ(f.window.EditText(), "");
    EXPECT_FALSE(f.window.ApplyEnabled());
    EXPECT_EQ(f.window.Title(), "Lexinor by Corvane");
    EXPECT_EQ(f.status.Part(0), Ui("Info_FileClosed"));
    EXPECT_EQ(f.status.Part(1), "");
    EXPECT_EQ(f.status.Part(2), "");
    EXPECT_FALSE(f.window.DocumentMenusEnabled());
    EXPECT_FALSE(f.editor.documentOpen);
    EXPECT_TRUE(f.editor.document.path.empty());
    EXPECT_EQ(f.editor.document.fileSize, 0u);
}

// Labels.bin laid out for a document of three entries whose table lies at offset 24.
std::vector<uint8_t> LabelsFor3(const std::vector<std::string>& names) {
    LanguageFixture labels;
    labels.hashes = {900, 901, 902};  // other hashes than the document's: matched by position
    labels.texts = names;
    return labels.Build();
}

TEST(DocumentTest, LabelsBesideTheFileReplaceTheHashes) {
    EditorFixture f;
    LanguageFixture file;
    file.hashes = {0xa, 0xb, 0xc};
    file.texts = {"x", "y", "z"};
    const std::string longName(300, 'n');
    WriteBytes(f.dir.File("Labels.bin"), LabelsFor3({"FIRST", "", longName}));
    f.OpenBytes(file.Build());
    EXPECT_EQ(f.Column(kColumnLabel),
              (std::vector<std::string>{"FIRST", "", longName.substr(0, 255)}));
    EXPECT_EQ(f.list.ColumnWidths()[kColumnLabel], 200);
    // The activated row shows its label in part 1.
    f.Activate(0);
    EXPECT_EQ(f.status.Part(1), "FIRST");
}

TEST(DocumentTest, LabelsThatRunOutOfMemoryLeaveTheHashes) {
    EditorFixture f;
    LanguageFixture file;
    file.hashes = {0xa, 0xb, 0xc};
    file.texts = {"x", "y", "z"};
    WriteBytes(f.dir.File("Labels.bin"), LabelsFor3({"FIRST", "SECOND", "THIRD"}));
    f.list.FailCellWrite(kColumnLabel, 3);  // the three hashes pass, the first label fails
    f.OpenBytes(file.Build());
    EXPECT_EQ(f.status.Part(0), Ui("Info_Loaded"));
    EXPECT_TRUE(f.editor.documentOpen);
    EXPECT_EQ(f.Column(kColumnLabel), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(f.list.RedrawOn());
}

TEST(DocumentTest, ShortLabelsFileKeepsTheHashesOfRowsItCannotHold) {
    EditorFixture f;
    LanguageFixture file;
    file.hashes = {0xa, 0xb, 0xc};
    file.texts = {"x", "y", "z"};
    // The pool of Labels.bin ends after the first label's zero byte.
    auto labels = LabelsFor3({"ONE", "TWO", "THREE"});
    labels.resize(48 + 4);
    WriteBytes(f.dir.File("Labels.bin"), labels);
    f.OpenBytes(file.Build());
    EXPECT_EQ(f.Column(kColumnLabel), (std::vector<std::string>{"ONE", "b", "c"}));

    // An empty Labels.bin holds no label at all.
    WriteBytes(f.dir.File("Labels.bin"), {});
    f.Open(f.dir.File("lang.bin"));
    EXPECT_EQ(f.Column(kColumnLabel), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(DocumentTest, LabelsInAnotherFolderAreNotUsed) {
    EditorFixture f;
    LanguageFixture file;
    file.hashes = {0xa, 0xb, 0xc};
    file.texts = {"x", "y", "z"};
    std::filesystem::create_directory(f.dir.Path() / "sub");
    WriteBytes(f.dir.File("Labels.bin"), LabelsFor3({"A", "B", "C"}));
    f.OpenBytes(file.Build(), (std::filesystem::path("sub") / "lang.bin").string());
    EXPECT_EQ(f.Column(kColumnLabel), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(f.list.ColumnWidths()[kColumnLabel], 100);
}

TEST(DocumentTest, CharacterTablePairsTranslateBothWays) {
    EditorFixture f("[config]\r\nTable=table.txt\r\n");
    WriteBytes(f.dir.File("table.txt"), Bytes("1\t2\t#one\r\n2\t3\t#two\r\n"));
    f.editor.CreateControls();
    EXPECT_TRUE(f.editor.tableLoaded);
    EXPECT_EQ(f.status.Part(0),
              "Lexinor " + Ui("Ready") + ", " + Ui("LoadedTable") + ": table.txt");

    LanguageFixture file;
    file.hashes = {1};
    file.texts = {std::string("\x01\x02\x03z", 4)};
    const std::string path = f.OpenBytes(file.Build());
    // On open 1 and 2 both show as 3.
    EXPECT_EQ(f.list.GetCellText(kColumnValue, 0), "\x03\x03\x03z");

    f.Activate(0);
    f.Apply(std::string("\x03\x02z", 3));
    f.Save();
    ASSERT_EQ(f.status.Part(0), Ui("Info_SaveOK"));
    // On save 3 becomes 2 and 2 becomes 1.
    LanguageFixture expected = file;
    expected.texts = {std::string("\x02\x01z", 3)};
    EXPECT_EQ(ReadBytes(path), expected.Build());
}

// The command line reads every cell as a view: it must give what the window's rows give, with
// and without a table, for texts set one by one and for texts kept where they lie.
TEST(DocumentTest, RowsOfADocumentGiveEachCellAsAView) {
    TempDir dir;
    LanguageFixture file;
    file.hashes = {0x1f, 7, 8};
    file.texts = {"abc", "plain", "a"};
    LanguageFixture labels;
    labels.hashes = {0x1f, 7, 8};
    labels.texts = {"FIRST", "SECOND", "THIRD"};
    WriteBytes(dir.File("lang.bin"), file.Build());
    LanguageDocument document;
    ASSERT_EQ(document.Read(dir.File("lang.bin")), LanguageFileCheck::Accepted);
    std::vector<uint8_t> labelBytes = labels.Build();
    labelBytes.resize(labelBytes.size() - 6);  // without "THIRD": entry 3 keeps its hash
    CharTable table;
    ASSERT_TRUE(ParseCharTable(Bytes("97\t65\t#a shows as A\r\n"), table));

    const auto cells = [](const DocumentRows& rows) {
        std::vector<std::string> viewed;
        std::string scratch;
        for (int row = -1; row <= rows.GetRowCount(); ++row) {
            for (const int column : {kColumnId, kColumnLabel, kColumnValue}) {
                const std::string_view view = rows.CellView(column, row, scratch);
                EXPECT_EQ(std::string(view), rows.GetCellText(column, row)) << row << column;
                viewed.emplace_back(view);
            }
        }
        return viewed;
    };
    using Cells = std::vector<std::string>;
    DocumentRows plain(document, nullptr, labelBytes);
    EXPECT_EQ(cells(plain), (Cells{"", "", "", "1", "FIRST", "abc", "2", "SECOND", "plain", "3", "8",
                                   "a", "", "", ""}));
    // Unchanged texts without a table are the file's own bytes, not copies.
    std::string scratch;
    const std::string_view text = plain.CellView(kColumnValue, 1, scratch);
    EXPECT_GE(reinterpret_cast<const uint8_t*>(text.data()), document.fileBytes.data());
    EXPECT_LT(reinterpret_cast<const uint8_t*>(text.data()),
              document.fileBytes.data() + document.fileBytes.size());

    DocumentRows mapped(document, &table, {});
    mapped.SetCellText("set", kColumnValue, 2);
    EXPECT_EQ(cells(mapped), (Cells{"", "", "", "1", "1f", "Abc", "2", "7", "plAin", "3", "8",
                                    "set", "", "", ""}));
    // A text kept for every row, in any order, is found by its row; with a row given twice
    // the later one counts and the row given none shows its own text.
    const std::string zero = "zero";
    const std::string one = "one";
    const std::string two = "two";
    mapped.KeepTexts({CellText(2, two), CellText(0, zero), CellText(1, one)});
    EXPECT_EQ(cells(mapped), (Cells{"", "", "", "1", "1f", "zero", "2", "7", "one", "3", "8",
                                    "two", "", "", ""}));
    mapped.KeepTexts({CellText(1, zero), CellText(1, one), CellText(2, two)});
    EXPECT_EQ(cells(mapped), (Cells{"", "", "", "1", "1f", "Abc", "2", "7", "one", "3", "8",
                                    "two", "", "", ""}));
    const std::string kept = "kept";
    mapped.KeepTexts({CellText(0, kept)});
    EXPECT_EQ(cells(mapped)[5], "kept");
    EXPECT_EQ(cells(mapped)[11], "A") << "kept texts replace the ones set before";

    // Saved through the views: kept and unchanged texts go back through the table.
    const SaveOutcome saved = document.Save(
        EntryTextView([&mapped](uint32_t entry, std::string& into) {
            return mapped.ValueView(entry, into);
        }),
        &table);
    ASSERT_TRUE(saved.Saved());
    LanguageFixture expected = file;
    expected.texts = {"kept", "plain", "a"};
    EXPECT_EQ(ReadBytes(dir.File("lang.bin")), expected.Build());
}

// Texts set one by one, a few or many, in any order: the latest set on a row counts, after
// kept ones too.
TEST(DocumentTest, RowsGiveTheLatestTextSetOnEachRow) {
    TempDir dir;
    LanguageFixture file;
    file.hashes = {1, 2, 3, 4};
    file.texts = {"a", "b", "c", "d"};
    WriteBytes(dir.File("lang.bin"), file.Build());
    LanguageDocument document;
    ASSERT_EQ(document.Read(dir.File("lang.bin")), LanguageFileCheck::Accepted);
    for (const int sets : {1, 5, 16, 17, 40}) {
        SCOPED_TRACE(sets);
        DocumentRows rows(document, nullptr, {});
        const std::string kept = "kept";
        rows.KeepTexts({CellText(3, kept)});
        std::vector<std::string> want = {"a", "b", "c", "kept"};
        for (int k = 0; k < sets; ++k) {
            const int row = (k * 2 + k / 4) % 3;
            want[static_cast<std::size_t>(row)] = "set " + std::to_string(k);
            rows.SetCellText(want[static_cast<std::size_t>(row)], kColumnValue, row);
        }
        std::string scratch;
        for (uint32_t entry = 0; entry < 4; ++entry) {
            EXPECT_EQ(rows.ValueView(entry, scratch), want[entry]) << entry;
        }
    }
}

TEST(DocumentTest, NoTableWithoutItsFile) {
    EditorFixture f("[config]\r\nTable=missing.txt\r\n");
    EXPECT_FALSE(f.editor.tableLoaded);
    EXPECT_EQ(f.editor.tableName, "missing.txt");
    EXPECT_EQ(f.status.Part(0), "Lexinor " + Ui("Ready"));
    EXPECT_FALSE(f.window.ApplyEnabled());
}

}  // namespace
}  // namespace lexinor::test
