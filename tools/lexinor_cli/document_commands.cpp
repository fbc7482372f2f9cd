// The commands on one language file: info, export, import, set, find, verify.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/file_functions.h"
#include "core/language_file.h"
#include "editor/commands.h"
#include "exchange/find.h"
#include "exchange/text_exchange.h"
#include "tools/lexinor_cli/cli.h"
#include "tools/lexinor_cli/session.h"

namespace lexinor::cli {
namespace {

std::string FolderOf(const std::string& path) {
    const std::size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string CharsOf(const std::string& text) {
    const bool tab = text.find('\t') != std::string::npos;
    const bool cr = text.find('\r') != std::string::npos;
    return tab && cr ? "a TAB and a CR" : tab ? "a TAB" : cr ? "a CR" : "";
}

// Texts with a TAB or CR cannot pass through the text file unchanged.
void WarnAboutSeparators(const EntryList& list) {
    for (int r = 0; r < list.GetRowCount(); ++r) {
        for (const int column : {kColumnLabel, kColumnValue}) {
            const std::string chars = CharsOf(list.GetCellText(column, r));
            if (!chars.empty()) {
                Complain("warning: ID " + list.GetCellText(kColumnId, r) + ": the " +
                         (column == kColumnValue ? "text" : "label") + " holds " + chars +
                         " and will not read back unchanged");
            }
        }
    }
}

int Info(Session& session, const std::string& path) {
    if (!session.Open(path)) {
        return kExitFailed;
    }
    const Editor& editor = session.editor();
    const LanguageFileHeader& h = editor.header;
    char chunkId[16];
    std::snprintf(chunkId, sizeof chunkId, "0x%X", static_cast<unsigned>(h.chunkId));
    Say(std::string("chunkId: ") + chunkId);
    Say("chunkSize: " + std::to_string(h.chunkSize));
    Say("version: " + std::to_string(h.version));
    Say("entryCount: " + std::to_string(h.entryCount));
    Say("tableOffset: " + std::to_string(h.tableOffset));
    Say("tablePos: " + std::to_string(editor.tablePos));
    Say("poolPos: " + std::to_string(editor.poolPos));
    Say("fileSize: " + std::to_string(editor.fileSize));
    Say(std::string("Labels.bin: ") + (FileExists(FolderOf(path) + "Labels.bin") ? "yes" : "no"));
    Say("character table: " +
        (editor.tableLoaded
             ? editor.tableName + " (" + std::to_string(editor.charTable.pairCount) + " pairs)"
             : std::string("none")));
    return kExitOk;
}

int Export(Session& session, const std::string& path, const std::string& out) {
    if (!session.Open(path)) {
        return kExitFailed;
    }
    const TableEntryList& list = session.list();
    WarnAboutSeparators(list);
    if (list.GetRowCount() == 0) {
        Complain(FileError(out, "", session.UiText("Error_SaveFailed")));
        return kExitFailed;
    }
    std::string reason;
    if (!WriteOutputFile(out, BuildListText(list), reason)) {
        Complain(FileError(out, reason, session.UiText("Error_SaveFailed")));
        return kExitFailed;
    }
    if (out != "-") {
        Say(session.UiText("Info_TextSaveOK"));
    }
    return kExitOk;
}

int Import(Session& session, const std::string& path, const std::string& in) {
    if (!session.Open(path)) {
        return kExitFailed;
    }
    Editor& editor = session.editor();
    if (in == "-") {
        std::vector<uint8_t> bytes;
        if (!ReadAll(stdin, bytes)) {
            Complain(FileError("standard input", "", session.UiText("Error_LoadingTextFailed")));
            return kExitFailed;
        }
        ImportTextsFromBytes(editor, bytes);
    } else if (!ImportTextsFrom(editor, in)) {
        // Nothing is saved: the list is empty now.
        session.Fail(in);
        return kExitFailed;
    }
    const auto entries = static_cast<long long>(editor.header.entryCount);
    const int rows = session.list().GetRowCount();
    if (rows != entries) {
        Complain("warning: " + std::to_string(rows) + " rows read for " + std::to_string(entries) +
                 " entries; entries without a row get the empty " +
                 "text and rows beyond the last entry are not saved");
    }
    return session.Save();
}

int Set(Session& session, const std::string& path, const std::string& id, const std::string& text) {
    if (!session.Open(path)) {
        return kExitFailed;
    }
    TableEntryList& list = session.list();
    int row = -1;
    for (int r = 0; r < list.GetRowCount() && row < 0; ++r) {
        if (list.GetCellText(kColumnId, r) == id) {
            row = r;
        }
    }
    if (row < 0) {
        Complain(FileError(path, "no entry with ID " + id));
        return kExitFailed;
    }
    list.SetSelectionMark(row);
    session.dispatcher().OnItemActivate();
    session.window().TypeEditText(text);
    static_cast<void>(session.dispatcher().OnCommand(kCommandApply));
    return session.Save();
}

int Find(Session& session, const std::string& path, const std::string& query) {
    if (!session.Open(path)) {
        return kExitFailed;
    }
    const std::string result =
        FindButtonResult(session.list(), session.UiText("RecordsFound"), query);
    if (!WriteOut(stdout, result)) {
        Complain("cannot write to standard output");
        return kExitFailed;
    }
    return kExitOk;
}

// The file a save would write for the rows of list, without writing it.
bool SaveImage(Session& session, TableEntryList& list, std::vector<std::string>& texts,
               std::vector<uint8_t>& image) {
    const Editor& editor = session.editor();
    list.SortByColumn(kColumnId, true, true);
    for (uint32_t i = 0; i < editor.header.entryCount; ++i) {
        texts.push_back(list.GetCellText(kColumnValue, static_cast<int>(i)));
    }
    std::vector<uint8_t> fileBytes = editor.fileBytes;
    const BuildResult built = BuildLanguageImage(
        fileBytes, texts, image, editor.tableLoaded ? &editor.charTable.shownToFile : nullptr);
    if (built == BuildResult::Built) {
        return true;
    }
    Complain(FileError(editor.documentPath, "",
                       session.UiText(built == BuildResult::NoEntries ? "Error_ProcFailedSize"
                                                                      : "Error_ProcFailedOffset")));
    return false;
}

int Verify(Session& session, const std::string& path) {
    if (!session.Open(path)) {
        return kExitFailed;
    }
    TableEntryList plain = session.list();
    TableEntryList readBack;
    ReadListFromBytes(readBack, BuildListText(plain));

    std::vector<std::string> plainTexts;
    std::vector<std::string> readTexts;
    std::vector<uint8_t> plainImage;
    std::vector<uint8_t> readImage;
    if (!SaveImage(session, plain, plainTexts, plainImage) ||
        !SaveImage(session, readBack, readTexts, readImage)) {
        return kExitFailed;
    }
    if (plainImage == readImage) {
        Say("verify: all " + std::to_string(plainTexts.size()) +
            " entries pass through a text file unchanged");
        return kExitOk;
    }
    for (std::size_t i = 0; i < plainTexts.size(); ++i) {
        if (plainTexts[i] == readTexts[i]) {
            continue;
        }
        const int row = static_cast<int>(i);
        std::string why = "its text reads back changed";
        if (!CharsOf(plain.GetCellText(kColumnValue, row)).empty()) {
            why = "its text holds " + CharsOf(plain.GetCellText(kColumnValue, row)) +
                  ", which the text file reads as a separator";
        } else if (!CharsOf(plain.GetCellText(kColumnLabel, row)).empty()) {
            why = "its label holds " + CharsOf(plain.GetCellText(kColumnLabel, row)) +
                  ", which shifts the text on its line";
        } else if (i >= static_cast<std::size_t>(readBack.GetRowCount())) {
            why = "its line is not read back";
        }
        Complain("entry " + plain.GetCellText(kColumnId, row) + " differs: " + why);
        return kExitFailed;
    }
    Complain("the images differ although every text reads back the same");
    return kExitFailed;
}

// Runs body on a fresh session configured with the global options.
template <typename Body>
void RunCommand(CliContext& context, Body body) {
    Session session;
    context.exitCode = session.Configure(context.options) ? body(session) : kExitFailed;
}

}  // namespace

void AddDocumentCommands(CLI::App& app, CliContext& context) {
    struct Arguments {
        std::string file;
        std::string second;
        std::string third;
    };
    const auto args = std::make_shared<Arguments>();

    CLI::App* info =
        app.add_subcommand("info", "header fields, positions, entry count, Labels.bin, table");
    info->add_option("FILE", args->file, "the language file")->required();
    info->callback(
        [&context, args] { RunCommand(context, [&](Session& s) { return Info(s, args->file); }); });

    CLI::App* exportCommand = app.add_subcommand("export", "all texts to a text file");
    exportCommand->add_option("FILE", args->file, "the language file")->required();
    exportCommand->add_option("OUT", args->second, "the text file; - for standard output")
        ->required();
    exportCommand->callback([&context, args] {
        RunCommand(context, [&](Session& s) { return Export(s, args->file, args->second); });
    });

    CLI::App* import =
        app.add_subcommand("import", "texts from a text file, then save with a .bak");
    import->add_option("FILE", args->file, "the language file")->required();
    import->add_option("IN", args->second, "the text file; - for standard input")->required();
    import->callback([&context, args] {
        RunCommand(context, [&](Session& s) { return Import(s, args->file, args->second);
});
}  // namespace lexinor::cli
);

CLI::App* set = app.add_subcommand("set", "the text of one entry, then save with a .bak");
set->add_option("FILE", args->file, "the language file")->required();
set->add_option("ID", args->second, "the entry's ID, as the ID column shows it")->required();
set->add_option("TEXT", args->third, "the new text (after -- when it starts with -)")->required();
set->callback([&context, args] {
    RunCommand(context, [&](Session& s) { return Set(s, args->file, args->second, args->third); });
});

CLI::App* find = app.add_subcommand("find", "the Find result for a query");
find->add_option("FILE", args->file, "the language file")->required();
find->add_option("QUERY", args->second, "the text to look for, without regard to case")->required();
find->callback([&context, args] {
    RunCommand(context, [&](Session& s) { return Find(s, args->file, args->second); });
});

CLI::App* verify =
    app.add_subcommand("verify", "whether every text passes through a text file unchanged");
verify->add_option("FILE", args->file, "the language file")->required();
verify->callback([&context, args] {
    RunCommand(context, [&](Session& s) { return Verify(s, args->file); });
});
}

}  // namespace lexinor::cli
