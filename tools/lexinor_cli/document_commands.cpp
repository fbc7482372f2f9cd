// The commands that read or change one language file in place: info, set, find.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "core/labels.h"
#include "core/language_file.h"
#include "exchange/find.h"
#include "exchange/text_import.h"
#include "platform/file_functions.h"
#include "tools/cli_common/command_line.h"
#include "tools/cli_common/tsv_escape.h"
#include "tools/lexinor_cli/cli.h"
#include "tools/lexinor_cli/session.h"
#include "tools/lexinor_cli/terminal_text.h"

using common::cli::EscapeTsvField;
using common::cli::SetExitCodes;

namespace lexinor::cli {
namespace {

// Nothing of info needs the entries listed: the file is read and tested as an open does.
int Info(Session& session, const std::string& path) {
    if (!session.Read(path)) {
        return kExitFailed;
    }
    const LanguageDocument& document = session.document();
    const LanguageFileHeader& h = document.header;
    // The longest result is 0x, eight hex digits and the terminator, 11 bytes in all.
    char chunkId[16];
    std::snprintf(chunkId, sizeof chunkId, "0x%X", static_cast<unsigned>(h.chunkId));
    Say(std::string("chunkId: ") + chunkId);
    Say("chunkSize: " + std::to_string(h.chunkSize));
    Say("version: " + std::to_string(h.version));
    Say("entryCount: " + std::to_string(h.entryCount));
    Say("tableOffset: " + std::to_string(h.tableOffset));
    Say("tablePos: " + std::to_string(document.tablePos));
    Say("poolPos: " + std::to_string(document.poolPos));
    Say("fileSize: " + std::to_string(document.fileSize));
    Say(std::string("Labels.bin: ") + (document.HasLabels() ? "yes" : "no"));
    Say("character table: " +
        (session.table() != nullptr
             ? session.tableName() + " (" + std::to_string(session.table()->pairCount) + " pairs)"
             : std::string("none")));
    if (document.HasLabels() && !session.labelsByPosition()) {
        // The count the other commands' labels give.
        std::vector<uint8_t> labels;
        // Labels that cannot be read count as none: the fields are already printed, so info leaves
        // out this line and still succeeds.
        try {
            labels = document.ReadLabels();
        } catch (const std::exception&) {
            labels.clear();
        }
        if (!labels.empty()) {
            const std::vector<uint32_t> starts =
                LabelStartsByHash(labels, LanguageFileView(document.fileBytes));
            const uint32_t named = LabelsNamed(starts);
            std::string line = Session::LabelsCount(named, document.EntryCount());
            // With 100 entries of which 97 are named, the line ends in "; the other 3 by hash".
            // When all are named, nothing is added.
            if (named < document.EntryCount()) {
                line += "; the other " + std::to_string(document.EntryCount() - named) + " by hash";
            }
            Say(line);
        }
    }
    return kExitOk;
}

// Replaces one entry's text in the session's rows and saves. Each check comes before SetCellText,
// so a bad ID, an unusable text or an unchanged text returns with neither the rows nor the file
// changed.
int Set(Session& session, const std::string& path, const std::string& id, std::string text) {
    // Nothing of set shows a label.
    if (!session.OpenForUpdate(path, Session::Labels::Skip)) {
        return kExitFailed;
    }
    DocumentRows& rows = session.rows();
    // The ID column shows entry i as i + 1 in plain decimal.
    const uint32_t entry = ParseEntryId(id);
    // An entry of 0 is refused along with numbers past the last row, which also keeps the
    // subtraction below from wrapping. With 5 rows, IDs 1 to 5 pass, and ID 5 is row 4.
    if (entry == 0 || entry > static_cast<uint32_t>(rows.GetRowCount())) {
        Complain(FileError(path, "no entry with ID " + Quoted(id)));
        return kExitFailed;
    }
    const int row = static_cast<int>(entry - 1);
    // This has to come before the separator test and the comparison, since both work on the text
    // as TakeArgument leaves it. An empty problem means success.
    if (const std::string problem = session.TakeArgument("TEXT", text); !problem.empty()) {
        Complain(problem + "; " + path + " was not saved");
        return kExitFailed;
    }
    // Only a warning: the language file can hold these characters, but export and import use them
    // to part fields and lines. The command goes on to save.
    if (const std::string chars = SeparatorsIn(text); !chars.empty()) {
        Complain("warning: ID " + id + ": the text holds " + chars +
                 " and will not pass through a text file unchanged");
    }
    // The scratch string is declared in the condition so that it outlives the view compared with
    // the text.
    if (std::string scratch; rows.CellView(kColumnValue, row, scratch) == text) {
        // Saving anyway would replace the only backup with a copy of the same texts.
        Say("The text of ID " + id + " is already this text; " + path + " was not saved.");
        return kExitOk;
    }
    // This changes the row in memory only. Save writes the file, and its result becomes the exit
    // code.
    rows.SetCellText(text, kColumnValue, row);
    return session.Save();
}

// Prints either every hit as a TSV line or the one result text of the Find button. The exit code
// comes from the rows found here in both modes, so a script can test for a match without reading
// the output.
int Find(Session& session, const std::string& path, std::string query, bool tsv) {
    if (!session.Open(path)) {
        return kExitFailed;
    }
    if (const std::string problem = session.TakeArgument("QUERY", query); !problem.empty()) {
        Complain(problem);
        return kExitFailed;
    }
    const DocumentRows& list = session.rows();
    const Encoding& shown = session.encoding();
    // An empty query is taken to match nothing rather than every row. Without --tsv only the first
    // kFindQueryLimit bytes are searched for, so a longer query can match rows that the same query
    // with --tsv does not.
    const std::vector<int> rows =
        query.empty() ? std::vector<int>()
                      : FindMatchingRows(list, tsv ? query : query.substr(0, kFindQueryLimit));
    // Written as it goes: every row may match.
    StdoutSink out;
    if (tsv) {
        for (const int row : rows) {
            // Each field is escaped before the joining, so a TAB inside a label cannot pass for a
            // column separator and a line break inside a text cannot split the row. The final LF
            // is added after ForTerminal, outside the converted text.
            out.Append(ForTerminal(shown, EscapeTsvField(list.GetCellText(kColumnId, row)) + "\t" +
                                              EscapeTsvField(list.GetCellText(kColumnLabel, row)) +
                                              "\t" +
                                              EscapeTsvField(list.GetCellText(kColumnValue, row))) +
                       "\n");
        }
    } else {
        out.Append(
            ForTerminal(shown, FindButtonResult(list, session.UiTextAsIs("RecordsFound"), query)));
    }
    // The results of Append are not looked at, so this is where a failed write shows. It is tested
    // before the match result, so incomplete output does not end in exit code 0.
    if (!out.Finish()) {
        Complain("cannot write to standard output");
        return kExitFailed;
    }
    // Like grep: 1 when nothing matched.
    return rows.empty() ? kExitFailed : kExitOk;
}

}  // namespace

// Registers the three subcommands and binds each to its function through RunCommand. The callbacks
// run when the command line is parsed, after this function has returned, and they hold the context
// by reference, so the context must outlive that parse.
void AddDocumentCommands(CLI::App& app, CliContext& context) {
    // One set of values serves all three commands: second is the ID for set and the QUERY for
    // find, and third is used by set alone. This relies on one of these commands being given per
    // run.
    struct Arguments {
        std::string file;
        std::string second;
        std::string third;
        bool tsv = false;
    };
    // The options write into this object and the callbacks read it later. Each callback holds its
    // own shared pointer, which keeps the object alive once this function has returned.
    const auto args = std::make_shared<Arguments>();

    CLI::App* info =
        app.add_subcommand("info", "header fields, positions, entry count, Labels.bin, table");
    info->add_option("FILE", args->file, "the language file")->required();
    SetExitCodes(*info, "0 success, 1 the operation failed, 2 bad usage");
    info->callback(
        [&context, args] { RunCommand(context, [&](Session& s) { return Info(s, args->file); }); });

    CLI::App* set = app.add_subcommand(
        "set", "the text of one entry, then save with a .bak (nothing when it is unchanged)");
    set->add_option("FILE", args->file, "the language file")->required();
    set->add_option("ID", args->second, "the entry's ID, as the ID column shows it")->required();
    set->add_option("TEXT", args->third, "the new text (after -- when it starts with -)")
        ->required();
    SetExitCodes(*set,
                 "0 saved, or the entry already held the text (nothing saved), 1 the "
                 "operation failed, 2 bad usage");
    set->callback([&context, args] {
        RunCommand(context,
                   [&](Session& s) { return Set(s, args->file, args->second, args->third); });
    });

    CLI::App* find =
        app.add_subcommand("find", "the Find result for a query; exit 1 when nothing matches");
    find->add_option("FILE", args->file, "the language file")->required();
    find->add_option("QUERY", args->second, "the text to look for, without regard to case")
        ->required();
    find->add_flag("--tsv", args->tsv,
                   "one hit a line: ID TAB label TAB text, with TAB, CR, LF and \\ escaped; "
                   "the whole query is used, not only the Find box's first 27 characters");
    SetExitCodes(*find,
                 "0 some entry matched, 1 none matched or the operation failed, 2 bad usage");
    find->callback([&context, args] {
        RunCommand(context,
                   [&](Session& s) { return Find(s, args->file, args->second, args->tsv); });
    });
}

}  // namespace lexinor::cli
