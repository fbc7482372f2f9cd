// The commands that move texts between a language file and a text file: export, import,
// verify.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/language_file.h"
#include "exchange/text_exchange.h"
#include "exchange/text_import.h"
#include "platform/code_page.h"
#include "tools/cli_common/command_line.h"
#include "tools/cli_common/too_large.h"
#include "tools/cli_common/tsv_escape.h"
#include "tools/lexinor_cli/cli.h"
#include "tools/lexinor_cli/po_commands.h"
#include "tools/lexinor_cli/session.h"
#include "tools/lexinor_cli/terminal_text.h"

using common::CodePageToUtf8;
using common::ContentSink;
using common::ConvertResult;
using common::ConvertStatus;
using common::CountingSink;
using common::DescribeRefusedCharacter;
using common::FindInvalidUtf8;
using common::kMaxWholeFileSize;
using common::Utf8ToCodePage;
using common::cli::EscapeTsvField;
using common::cli::ForFile;
using common::cli::SetExitCodes;

namespace lexinor::cli {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view AsText(std::span<const uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// "line N (ID x)" for a byte position in a text exchange file, or in a part of it that starts
// after linesBefore whole lines.
std::string LineAt(std::string_view text, std::size_t position, std::size_t linesBefore = 0) {
    position = std::min(position, text.size());
    const std::size_t line = static_cast<std::size_t>(std::count(
                                 text.begin(), text.begin() + static_cast<long>(position), '\n')) +
                             1 + linesBefore;
    const std::size_t start = text.rfind('\n', position == 0 ? 0 : position - 1);
    const std::size_t from = start == std::string_view::npos || position == 0 ? 0 : start + 1;
    const std::size_t end = text.find_first_of("\t\r\n", from);
    const std::string_view id = text.substr(from, end == std::string_view::npos ? end : end - from);
    return "line " + std::to_string(line) + (id.empty() ? "" : " (ID " + Quoted(id) + ")");
}

// Converts a UTF-8 text file's bytes (after a byte-order mark, if any) to the code page where
// they lie, some whole lines at a time, so that the text is never held twice. A character never
// takes more bytes in the code page than in UTF-8, so what is written stays behind what is
// still to be read, and no run of lines splits a character. Returns the problem, or nothing.
std::string ConvertUtf8InPlace(std::vector<uint8_t>& bytes, unsigned codePage) {
    constexpr std::size_t kRun = std::size_t{1} << 20;
    char* const data = reinterpret_cast<char*>(bytes.data());
    const std::size_t size = bytes.size();
    const std::size_t skip = AsText(bytes).starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
    std::size_t in = skip;
    std::size_t out = 0;
    std::size_t lines = 0;
    std::string part;
    while (in < size) {
        const std::string_view rest(data + in, size - in);
        std::size_t length = rest.size();
        if (length > kRun) {
            const std::size_t lastLf = rest.rfind('\n', kRun - 1);
            const std::size_t nextLf = rest.find('\n', kRun);
            length = lastLf != std::string_view::npos   ? lastLf + 1
                     : nextLf != std::string_view::npos ? nextLf + 1
                                                        : rest.size();
        }
        const std::string_view run = rest.substr(0, length);
        const ConvertResult r = Utf8ToCodePage(run, codePage, part);
        if (r.status == ConvertStatus::InvalidUtf8) {
            return LineAt(run, r.position, lines) + ": not UTF-8 (byte " +
                   std::to_string(in - skip + r.position + 1) + " of the text)";
        }
        if (!r.ok()) {
            return LineAt(run, r.position, lines) + ": " + DescribeRefusedCharacter(r, true) +
                   " is not in code page " + std::to_string(codePage);
        }
        lines += static_cast<std::size_t>(std::count(run.begin(), run.end(), '\n'));
        if (!part.empty()) {
            std::memcpy(data + out, part.data(), part.size());
        }
        out += part.size();
        in += length;
    }
    bytes.resize(out);
    return {};
}

// The export's pieces (whole lines) passed on in UTF-8. The first character the code page
// cannot give stops it: Refused() then says where, and nothing more is passed on.
class Utf8Sink final : public ContentSink {
public:
    Utf8Sink(ContentSink& out, unsigned codePage) : out_(out), codePage_(codePage) {}

    bool Append(std::span<const uint8_t> bytes) override {
        if (!refused_.empty()) {
            return false;
        }
        const std::string_view piece = AsText(bytes);
        const ConvertResult r = CodePageToUtf8(piece, codePage_, converted_);
        if (!r.ok()) {
            refused_ = LineAt(piece, r.position, lines_) +
                       " of the export: " + DescribeRefusedCharacter(r, false) +
                       " has no character in code page " + std::to_string(codePage_);
            return false;
        }
        lines_ += static_cast<std::size_t>(std::count(piece.begin(), piece.end(), '\n'));
        return out_.Append(std::string_view(converted_));
    }
    using ContentSink::Append;
    [[nodiscard]] const std::string& Refused() const { return refused_; }

private:
    ContentSink& out_;
    unsigned codePage_;
    std::string converted_;
    std::size_t lines_ = 0;
    std::string refused_;
};

// The status text after an import, as the editor shows it.
std::string ImportSummary(const Session& session, std::size_t changed, std::size_t rowsNotUsed) {
    std::string text = session.UiText("Info_LoadingTextOK") + " " +
                       session.UiText("Info_EntriesChanged") + ": " + std::to_string(changed);
    if (rowsNotUsed > 0) {
        text += ", " + session.UiText("Info_RowsNotUsed") + ": " + std::to_string(rowsNotUsed);
    }
    return text;
}

// IDs quoted from the text file are shown as the terminal is to see them.
std::string Describe(const ImportFinding& finding, std::size_t entries, const Encoding& shown) {
    const std::string line = "line " + std::to_string(finding.line);
    const auto quote = [&shown](std::string_view id) { return ForTerminal(shown, Quoted(id)); };
    switch (finding.problem) {
        case ImportProblem::NoText:
            return line + ": no text field (a line is ID TAB label TAB text)";
        case ImportProblem::LoneCr:
            return line + (finding.id.empty() ? "" : " (ID " + quote(finding.id) + ")") +
                   ": cut apart by a CR without LF";
        case ImportProblem::UnknownId:
            return line + ": ID \"" + quote(finding.id) + "\" is not an entry's number (1 to " +
                   std::to_string(entries) + ")";
        case ImportProblem::DuplicateId:
            return line + ": ID " + quote(finding.id) + " was given before, on line " +
                   std::to_string(finding.firstLine);
        case ImportProblem::MissingEntry:
            return "no line gives entry ID " + finding.id;
        default:
            return "cannot be imported";
    }
}

struct ExportArguments {
    std::string file;
    std::string out;
    Encoding encoding;
    bool dryRun = false;
};

int Export(Session& session, const ExportArguments& a) {
    if (!a.dryRun && OutputIsAnInput(a.out, {a.file, LabelsBeside(a.file), session.tablePath()})) {
        return kExitFailed;
    }
    if (!session.Open(a.file)) {
        return kExitFailed;
    }
    const DocumentRows& list = session.rows();
    // Texts with a TAB or CR cannot pass through the text file unchanged.
    std::string scratch;
    for (int r = 0; r < list.GetRowCount(); ++r) {
        for (const int column : {kColumnLabel, kColumnValue}) {
            const std::string chars = SeparatorsIn(list.CellView(column, r, scratch));
            if (!chars.empty()) {
                Complain("warning: ID " + list.GetCellText(kColumnId, r) + ": the " +
                         (column == kColumnValue ? "text" : "label") + " holds " + chars +
                         " and will not read back unchanged");
            }
        }
    }
    if (list.GetRowCount() == 0) {
        Complain(FileError(a.out, "", session.UiText("Error_SaveFailed")));
        return kExitFailed;
    }
    // Written as it is made; a text the code page cannot give in UTF-8 stops the export with
    // nothing written.
    const Encoding& encoding = session.encoding();
    std::string refused;
    const auto produce = [&](ContentSink& sink) {
        if (!encoding.Utf8()) {
            WriteListText(list, sink);
            return true;
        }
        Utf8Sink utf8(sink, encoding.CodePage());
        WriteListText(list, utf8);
        refused = utf8.Refused();
        return refused.empty();
    };
    const auto reportRefused = [&] {
        Complain(FileError(a.file, refused) + "; nothing was written");
        return kExitFailed;
    };
    if (a.dryRun) {
        CountingSink counted;
        if (!produce(counted)) {
            return reportRefused();
        }
        Say(std::to_string(list.GetRowCount()) + " lines, " + std::to_string(counted.Size()) +
            " bytes would be written to " + a.out);
        return kExitOk;
    }
    std::string reason;
    switch (WriteOutputPieces(a.out, produce, encoding.Utf8(), reason)) {
        case OutputWrite::Written:
            break;
        case OutputWrite::Refused:
            return reportRefused();
        case OutputWrite::Failed:
            Complain(FileError(a.out, reason, session.UiText("Error_SaveFailed")));
            return kExitFailed;
    }
    if (a.out != "-") {
        Say(session.UiText("Info_TextSaveOK"));
    }
    return kExitOk;
}

struct ImportArguments {
    std::string file;
    std::string in;
    Encoding encoding;
    bool partial = false;
    bool dryRun = false;
    bool lf = false;
};

// For --lf: a file whose lines end in LF alone gets CR LF line ends. A file with CR LF line ends
// stays as it is, so that a text's own LF stays in the text.
void LfLineEndsToCrLf(std::vector<uint8_t>& bytes) {
    if (AsText(bytes).find("\r\n") != std::string_view::npos) {
        return;
    }
    const auto lineFeeds = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
    if (lineFeeds == 0) {
        return;
    }
    std::vector<uint8_t> converted;
    converted.reserve(bytes.size() + lineFeeds);
    for (const uint8_t b : bytes) {
        if (b == '\n') {
            converted.push_back('\r');
        }
        converted.push_back(b);
    }
    bytes = std::move(converted);
}

// Prints what the import would change, one entry a line in entry order.
void PrintChanges(Session& session, const ImportPlan& plan, const Encoding& encoding) {
    const DocumentRows& list = session.rows();
    // A document's rows are in entry order, so the changes go by row. Usually the file gave
    // them so; else their order, 4 bytes each: the listing of every entry of a large file must
    // not hold a copy of the plan.
    const auto byRow = [&plan](uint32_t a, uint32_t b) {
        return plan.changes[a].row < plan.changes[b].row;
    };
    std::vector<uint32_t> order;
    if (!std::is_sorted(plan.changes.begin(), plan.changes.end(),
                        [](const TextChange& a, const TextChange& b) { return a.row < b.row; })) {
        order.reserve(plan.changes.size());
        for (std::size_t k = 0; k < plan.changes.size(); ++k) {
            order.push_back(static_cast<uint32_t>(k));
        }
        std::sort(order.begin(), order.end(), byRow);
    }
    const auto show = [&](std::string_view text) {
        return ForTerminal(encoding, EscapeTsvField(text));
    };
    // Written as it goes, so the listing is never held whole.
    StdoutSink out;
    for (std::size_t n = 0; n < plan.changes.size(); ++n) {
        const TextChange& change = plan.changes[order.empty() ? n : order[n]];
        out.Append(show(list.GetCellText(kColumnId, change.row)) + "\t" +
                   show(list.GetCellText(kColumnLabel, change.row)) + "\t" +
                   show(list.GetCellText(kColumnValue, change.row)) + "\t" + show(change.Text()) +
                   "\n");
    }
    if (!out.Finish()) {
        Complain("cannot write to standard output");
    }
}

int Import(Session& session, const ImportArguments& a) {
    // Only the dry run's listing shows labels; only a run that saves takes the lock.
    if (a.dryRun ? !session.Open(a.file, Session::Labels::Read)
                 : !session.OpenForUpdate(a.file, Session::Labels::Skip)) {
        return kExitFailed;
    }
    const std::string inName = a.in == "-" ? std::string("standard input") : a.in;
    const auto fail = [&](const std::string& what) {
        Complain(FileError(inName, what) + "; nothing was saved");
        return kExitFailed;
    };
    std::vector<uint8_t> bytes;
    // Read whole, as the editor reads it.
    common::ReadStatus status = common::ReadStatus::Read;
    const StreamRead read =
        a.in == "-" ? ReadAll(stdin, bytes, kMaxWholeFileSize)
                    : ((status = common::ReadWholeFile(a.in, kMaxWholeFileSize, bytes).status) ==
                               common::ReadStatus::Read
                           ? StreamRead::Read
                           : StreamRead::Failed);
    if (read != StreamRead::Read) {
        // Standard input that was read without an error but could not be held had no room.
        const bool noRoom = a.in == "-" ? std::ferror(stdin) == 0
                                        : status == common::ReadStatus::NoMemory;
        const std::string reason = read == StreamRead::TooLarge ? "2 GB or more"
                                   : noRoom ? std::string(common::cli::kTooLargeForMemory)
                                   : a.in == "-" ? std::string()
                                                 : ReadProblem(a.in);
        Complain(FileError(inName, reason, session.UiText("Error_LoadingTextFailed")) +
                 "; nothing was saved");
        return kExitFailed;
    }
    if (a.lf) {
        ForFile(a.in, [&] { LfLineEndsToCrLf(bytes); });
    }
    const std::string_view raw = AsText(bytes);
    const Encoding& encoding = session.encoding();
    if (encoding.Utf8()) {
        if (const std::string problem =
                ForFile(a.in, [&] { return ConvertUtf8InPlace(bytes, encoding.CodePage()); });
            !problem.empty()) {
            return fail(problem);
        }
    } else if (!raw.starts_with(kByteOrderMark) && FindInvalidUtf8(raw) == std::string_view::npos &&
               std::any_of(raw.begin(), raw.end(), [](char c) { return (c & 0x80) != 0; })) {
        Complain("warning: " + inName + " reads as UTF-8; if it is, give --encoding utf-8");
    }

    ImportPlan plan = ForFile(a.in, [&] { return PlanTextImport(session.rows(), bytes); });
    const std::size_t entries = static_cast<std::size_t>(session.rows().GetRowCount());
    if (plan.refused == ImportProblem::ByteOrderMark) {
        return fail(
            "starts with a UTF-8 byte-order mark: its texts are not in the code page "
            "(give --encoding utf-8 to convert them)");
    }
    if (plan.refused == ImportProblem::LfLineEnds) {
        return fail(
            "its lines end in LF, not in CR LF as the export writes them (give --lf to read "
            "them so, or convert them first, for example with unix2dos)");
    }
    if (!a.partial) {
        if (plan.rowsNotUsed > 0) {
            return fail(Describe(plan.firstUnusedRow, entries, encoding));
        }
        if (plan.entriesWithoutRow > 0) {
            std::string more;
            if (plan.entriesWithoutRow > 1) {
                more = " (nor " + std::to_string(plan.entriesWithoutRow - 1) + " more entries)";
            }
            return fail(Describe(plan.firstMissingEntry, entries, encoding) + more +
                        "; --partial imports a file that gives only some entries");
        }
    }
    if (a.dryRun) {
        PrintChanges(session, plan, encoding);
        return kExitOk;
    }
    if (plan.changes.empty()) {
        // Saving anyway would replace the only backup with a copy of the same texts.
        Say(ImportSummary(session, 0, plan.rowsNotUsed));
        Say("No text changed; " + a.file + " was not saved.");
        return kExitOk;
    }
    Say(ImportSummary(session, plan.changes.size(), plan.rowsNotUsed));
    // The plan's texts are views into the text file's bytes, which stay until the save: the
    // rows take them as they are rather than a copy of each.
    session.rows().KeepTexts(std::move(plan.changes));
    return session.Save();
}

// Whether a save could build the file for the rows, without building it or changing the
// document: what the image's bytes are does not matter here, only its tests.
bool CanBuildImage(Session& session) {
    const LanguageDocument& document = session.document();
    const DocumentRows& rows = session.rows();
    LanguageImageWriter writer;
    const BuildResult built = writer.Prepare(
        document.fileBytes, EntryTextView([&rows](uint32_t entry, std::string& scratch) {
            return rows.ValueView(entry, scratch);
        }));
    if (built == BuildResult::Built) {
        return true;
    }
    Complain(FileError(document.path, "",
                       session.UiText(built == BuildResult::NoEntries ? "Error_ProcFailedSize"
                                                                      : "Error_ProcFailedOffset")));
    return false;
}

int Verify(Session& session, const std::string& path) {
    if (!session.Open(path)) {
        return kExitFailed;
    }
    if (!CanBuildImage(session)) {
        return kExitFailed;
    }
    const DocumentRows& list = session.rows();
    const ReadBackCheck check = CheckReadBack(list);
    std::string scratch;
    switch (check.result) {
        case ReadBack::Unchanged:
            break;
        case ReadBack::TextSeparator:
            Complain("entry " + check.id + " differs: its text holds " +
                     SeparatorsIn(list.CellView(kColumnValue, check.row, scratch)) +
                     ", which the text file reads as a separator");
            return kExitFailed;
        case ReadBack::LabelSeparator:
            Complain("entry " + check.id + " differs: its label holds " +
                     SeparatorsIn(list.CellView(kColumnLabel, check.row, scratch)) +
                     ", which shifts the text on its line");
            return kExitFailed;
        case ReadBack::TextChanged:
            Complain("entry " + check.id + " differs: its text reads back changed");
            return kExitFailed;
        case ReadBack::LineNotRead:
            Complain("entry " + check.id + " differs: its line is not read back");
            return kExitFailed;
    }
    Say("verify: all " + std::to_string(list.GetRowCount()) +
        " entries pass through a text file unchanged");
    return kExitOk;
}

constexpr const char* kTextFileEncodingHelp =
    "utf-8: the text file is UTF-8, converted from or to the code page";

}  // namespace

void AddExchangeCommands(CLI::App& app, CliContext& context) {
    const auto exportArgs = std::make_shared<ExportArguments>();
    CLI::App* exportCommand = app.add_subcommand("export", "all texts to a text file");
    exportCommand->add_option("FILE", exportArgs->file, "the language file")->required();
    exportCommand->add_option("OUT", exportArgs->out, "the text file; - for standard output")
        ->required();
    AddEncodingOptions(exportCommand, exportArgs->encoding, kTextFileEncodingHelp);
    exportCommand->add_flag("--dry-run", exportArgs->dryRun,
                            "check and convert everything, write nothing");

    const auto importArgs = std::make_shared<ImportArguments>();
    CLI::App* importCommand = app.add_subcommand(
        "import",
        "texts from a text file, matched to the entries by ID, then save with a .bak; strict: "
        "every entry exactly one line, or nothing is saved");
    importCommand->add_option("FILE", importArgs->file, "the language file")->required();
    importCommand->add_option("IN", importArgs->in, "the text file; - for standard input")
        ->required();
    AddEncodingOptions(importCommand, importArgs->encoding, kTextFileEncodingHelp);
    importCommand->add_flag("--partial", importArgs->partial,
                            "accept a file that gives only some entries; lines with other IDs, "
                            "repeated IDs or no text change nothing");
    importCommand->add_flag("--lf", importArgs->lf,
                            "a text file whose lines end in LF alone: read each LF as CR LF");
    importCommand->add_flag(
        "--dry-run", importArgs->dryRun,
        "change nothing; print ID TAB label TAB old TAB new for each entry whose "
        "text would change, with TAB, CR, LF and \\ escaped");
    const auto po = AddPoOptions(*exportCommand, *importCommand);
    SetExitCodes(*exportCommand, "0 success, 1 the operation failed, 2 bad usage");
    SetExitCodes(*importCommand,
                 "0 imported, or no text changed (nothing saved), 1 the operation "
                 "failed, 2 bad usage");
    exportCommand->callback([&context, exportArgs, po] {
        RunCommand(context, [&](Session& s) {
            s.UseEncoding(EffectiveEncoding(exportArgs->encoding, s.encoding()));
            return po->Chosen()
                       ? ExportPo(s, context.options, exportArgs->file, exportArgs->out, *po)
                       : Export(s, *exportArgs);
        });
    });
    importCommand->callback([&context, importArgs, po] {
        RunCommand(context, [&](Session& s) {
            s.UseEncoding(EffectiveEncoding(importArgs->encoding, s.encoding()));
            return po->Chosen() ? ImportPo(s, importArgs->file, importArgs->in, *po)
                                : Import(s, *importArgs);
        });
    });

    const auto verifyFile = std::make_shared<std::string>();
    CLI::App* verify =
        app.add_subcommand("verify", "whether every text passes through a text file unchanged");
    verify->add_option("FILE", *verifyFile, "the language file")->required();
    SetExitCodes(*verify,
                 "0 every text passes, 1 some entry does not or the operation failed, "
                 "2 bad usage");
    verify->callback([&context, verifyFile] {
        RunCommand(context, [&](Session& s) { return Verify(s, *verifyFile); });
    });
}

}  // namespace lexinor::cli
