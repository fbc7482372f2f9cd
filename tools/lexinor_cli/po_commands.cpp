#include "tools/lexinor_cli/po_commands.h"

#include <sys/stat.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/language_diff.h"
#include "exchange/po_exchange.h"
#include "lexinor_version.h"
#include "platform/code_page.h"
#include "platform/file_functions.h"
#include "platform/path.h"
#include "tools/cli_common/too_large.h"
#include "tools/cli_common/tsv_escape.h"
#include "tools/lexinor_cli/terminal_text.h"

using common::cli::EscapeTsvField;
using common::ContentSink;
using common::ConvertResult;
using common::ConvertStatus;
using common::CountingSink;
using common::DescribeRefusedCharacter;
using common::IsSupportedCodePage;
using common::kDefaultCodePage;
using common::QueryFileSize;

namespace lexinor::cli {
namespace {

// Far beyond any language file's texts; a larger input is refused before it is read.
constexpr std::size_t kMaxPoBytes = std::size_t{1} << 30;

// The command's --codepage, else the global one (1252 when neither is given).
unsigned CodePageOf(const CLI::Option* codePage, const Encoding& global = {}) {
    return codePage && codePage->count() > 0 ? codePage->as<unsigned>() : global.CodePage();
}

bool Given(const CLI::Option* flag) {
    return flag && flag->count() > 0;
}

// A code page the converters do not handle is bad usage.
void CheckCodePage(const CLI::Option* codePage) {
    if (!IsSupportedCodePage(CodePageOf(codePage))) {
        throw CLI::ValidationError("--codepage",
                                   "not a supported code page (874, 1250 to 1254, "
                                   "1256, 1257)");
    }
}

// The PO file is read this much at a time, so that it is never held whole.
constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

// The PO file, or standard input for "-", planned piece by piece; nullopt with a message
// naming it. A file that cannot be read wins over what the pieces read before showed.
std::optional<PoImportPlan> PlanFromInput(const std::string& in, const std::string& file,
                                          const TextRows& list, const PoImportRequest& request) {
    if (in == "-") {
        // Standard input has no size to tell how much room the texts need; new texts about as
        // long as the file's own fit in the file's size, and room never used is not resident.
        const int32_t fileSize = QueryFileSize(file);
        PoImportPlanner planner(list, request,
                                fileSize > 0 ? static_cast<std::size_t>(fileSize) : 0);
        const StreamRead read =
            ReadInPieces(stdin, kMaxPoBytes, kPieceBytes,
                         [&planner](std::span<const uint8_t> piece) { planner.Add(piece); });
        switch (read) {
            case StreamRead::Read:
                return planner.Finish();
            case StreamRead::TooLarge:
                Complain(FileError("standard input", "larger than 1 GiB"));
                return std::nullopt;
            case StreamRead::Failed:
                break;
        }
        Complain(FileError("standard input", "cannot be read"));
        return std::nullopt;
    }
    const std::string problem = ReadProblem(in);
    const int32_t size = problem.empty() ? QueryFileSize(in) : -1;
    if (size < 0) {
        Complain(FileError(in, problem.empty() ? "cannot be read" : problem));
        return std::nullopt;
    }
    if (static_cast<std::size_t>(size) > kMaxPoBytes) {
        Complain(FileError(in, "larger than 1 GiB"));
        return std::nullopt;
    }
    PoImportPlanner planner(list, request, static_cast<std::size_t>(size));
    if (!ReadFileInPieces(in, static_cast<std::size_t>(size), kPieceBytes,
                          [&planner](std::span<const uint8_t> piece) { planner.Add(piece); })) {
        Complain(FileError(in, "cannot be read"));
        return std::nullopt;
    }
    return planner.Finish();
}

std::string ConversionProblem(const ConvertResult& r, unsigned codePage) {
    if (r.status == ConvertStatus::UnsupportedCodePage) {
        return "code page " + std::to_string(codePage) + " is not supported";
    }
    return DescribeRefusedCharacter(r, false) + " has no character in code page " +
           std::to_string(codePage);
}

// The header's POT-Creation-Date: SOURCE_DATE_EPOCH when set, so that a build of the same
// files gives the same bytes, else the language file's last change; in UTC.
std::string CreationDate(const std::string& file) {
    std::time_t when = 0;
    const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
    long long seconds = 0;
    if (epoch != nullptr && *epoch != '\0' &&
        std::from_chars(epoch, epoch + std::strlen(epoch), seconds).ptr ==
            epoch + std::strlen(epoch) &&
        seconds >= 0) {
        when = static_cast<std::time_t>(seconds);
    } else {
        struct stat st {};
        if (::stat(file.c_str(), &st) == 0) {
            when = st.st_mtime;
        }
    }
    const std::tm* utc = std::gmtime(&when);
    if (utc == nullptr) {
        return "1970-01-01 00:00+0000";
    }
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M+0000", utc);
    return text;
}

// The name of the file without its folders, for the messages' references.
std::string FileNameOf(const std::string& path) {
    return path.substr(common::FolderOf(path).size());
}

}  // namespace

std::shared_ptr<PoOptions> AddPoOptions(CLI::App& exportCommand, CLI::App& importCommand) {
    auto options = std::make_shared<PoOptions>();
    exportCommand
        .add_option("--format", options->format,
                    "text (the default), po, or pot (a template: every msgstr empty)")
        ->check(CLI::IsMember({"text", "po", "pot"}));
    exportCommand
        .add_option("--source", options->source,
                    "po and pot: the msgids are this file's texts, met by hash")
        ->type_name("ORIGINAL");
    exportCommand.add_option("--language", options->language, "po and pot: the header's Language")
        ->type_name("L");
    exportCommand.add_flag("--keep-identical", options->keepIdentical,
                           "po with --source: a text equal to its source is its msgstr too "
                           "(otherwise the msgstr is empty: not translated yet)");
    importCommand.add_option("--format", options->format, "text (the default) or po")
        ->check(CLI::IsMember({"text", "po"}));
    importCommand.add_flag("--fuzzy", options->fuzzy, "po: take fuzzy messages too");
    // The text exchange's --codepage and --dry-run serve the PO formats too; where it has none
    // of its own, the PO formats bring them.
    CLI::App* commands[] = {&exportCommand, &importCommand};
    CLI::Option** codePages[] = {&options->exportCodePage, &options->importCodePage};
    CLI::Option** dryRuns[] = {&options->exportDryRun, &options->dryRun};
    bool* dryRunFlags[] = {&options->exportDryRunGiven, &options->dryRunGiven};
    for (int k = 0; k < 2; ++k) {
        CLI::Option* codePage = commands[k]->get_option_no_throw("--codepage");
        if (codePage == nullptr) {
            codePage = commands[k]
                           ->add_option("--codepage", "the code page of the language file's texts")
                           ->type_name("N")
                           ->default_str(std::to_string(kDefaultCodePage));
        }
        // UTF-8 is the PO form itself: the code page needs no --encoding there.
        if (CLI::Option* encoding = commands[k]->get_option_no_throw("--encoding")) {
            codePage->remove_needs(encoding);
        }
        *codePages[k] = codePage;
        *dryRuns[k] = commands[k]->get_option_no_throw("--dry-run");
        if (*dryRuns[k] == nullptr) {
            *dryRuns[k] = commands[k]->add_flag("--dry-run", *dryRunFlags[k], "write nothing");
        }
    }
    options->partial = importCommand.get_option_no_throw("--partial");
    if (options->partial == nullptr) {
        options->partial = importCommand.add_flag(
            "--partial", options->partialGiven,
            "accept a file that gives only some entries; report how many changed");
    }
    // The global --encoding serves a command's --codepage too; its value is not stored yet
    // while the command's options are checked, so it is asked whether it was given.
    const auto check = [options](CLI::App* command, const CLI::Option* codePage) {
        CheckCodePage(codePage);
        const CLI::Option* encoding = command->get_option_no_throw("--encoding");
        const CLI::Option* globalEncoding =
            command->get_parent() ? command->get_parent()->get_option_no_throw("--encoding")
                                  : nullptr;
        if (!options->Chosen() && Given(codePage) && encoding && !Given(encoding) &&
            !Given(globalEncoding)) {
            throw CLI::ValidationError("--codepage", "needs --encoding utf-8 or --format po");
        }
    };
    exportCommand.parse_complete_callback([options, check, command = &exportCommand] {
        check(command, options->exportCodePage);
        if (!options->Chosen() && (!options->source.empty() || !options->language.empty())) {
            throw CLI::ValidationError("--source and --language", "need --format po or pot");
        }
        if (options->keepIdentical && (options->format != "po" || options->source.empty())) {
            throw CLI::ValidationError("--keep-identical", "needs --format po and --source");
        }
    });
    importCommand.parse_complete_callback([options, check, command = &importCommand] {
        check(command, options->importCodePage);
        if (!options->Chosen() && options->fuzzy) {
            throw CLI::ValidationError("--fuzzy", "needs --format po");
        }
    });
    return options;
}

int ExportPo(Session& session, const GlobalOptions& global, const std::string& file,
             const std::string& out, const PoOptions& options) {
    if (!Given(options.exportDryRun) &&
        OutputIsAnInput(out, {file, LabelsBeside(file), options.source, session.tablePath()})) {
        return kExitFailed;
    }
    if (!session.Open(file)) {
        return kExitFailed;
    }
    const unsigned codePage = CodePageOf(options.exportCodePage, session.encoding());
    PoExportRequest request;
    request.pot = options.format == "pot";
    request.codePage = codePage;
    request.header = {std::string("Lexinor ") + LEXINOR_VERSION_STRING, options.language,
                      CreationDate(file)};
    request.referenceFile = FileNameOf(file);
    request.emptyWhereSource = !options.keepIdentical;

    // The sources are views into the original's texts, which stay until the export is written.
    std::vector<std::optional<std::string_view>> sources;
    Session original;
    if (!options.source.empty()) {
        if (!original.Configure(global) || !original.Read(options.source)) {
            return kExitFailed;
        }
        LanguageDocument& source = original.document();
        const EntryMatch match =
            MatchEntries(LanguageFileView(source.fileBytes), LanguageFileView(session.document().fileBytes));
        // The texts as the list shows them, in place: the table maps byte by byte and keeps
        // zero bytes, so each text keeps its place and its end.
        if (const CharTable* table = original.table(); table != nullptr) {
            for (std::size_t k = static_cast<std::size_t>(source.poolPos); k < source.fileBytes.size(); ++k) {
                source.fileBytes[k] = table->fileToShown[source.fileBytes[k]];
            }
        }
        const LanguageFileView view(source.fileBytes);
        sources.resize(match.aOfB.size());
        for (std::size_t j = 0; j < match.aOfB.size(); ++j) {
            if (match.aOfB[j] != kNoEntry) {
                sources[j] = view.Text(match.aOfB[j]);
            }
        }
        request.sources = &sources;
    }

    // Written as it is made, a block of messages at a time; a text refused part way leaves
    // nothing written.
    PoExportResult result;
    const auto produce = [&](ContentSink& sink) {
        result = WritePoExport(session.rows(), request, sink);
        return result.ok;
    };
    CountingSink counted;
    std::string reason;
    const OutputWrite written =
        Given(options.exportDryRun)
            ? (produce(counted) ? OutputWrite::Written : OutputWrite::Refused)
            : WriteOutputPieces(out, produce, true, reason);
    if (!result.ok) {
        const std::string& from = result.failedInSource ? options.source : file;
        Complain(FileError(from, "ID " + std::to_string(result.failedRow + 1) + ": " +
                                     ConversionProblem(result.conversion, codePage)));
        return kExitFailed;
    }
    for (const int row : result.lineFeedMismatches) {
        Complain("warning: ID " + session.rows().GetCellText(kColumnId, row) +
                 ": the text and its source differ in a leading or trailing line feed, which "
                 "gettext's tools refuse");
    }
    if (Given(options.exportDryRun)) {
        Say(std::to_string(session.rows().GetRowCount()) + " messages, " +
            std::to_string(counted.Size()) + " bytes would be written to " + out);
        return kExitOk;
    }
    if (written != OutputWrite::Written) {
        Complain(FileError(out, reason, session.UiText("Error_SaveFailed")));
        return kExitFailed;
    }
    if (out != "-") {
        Say(session.UiText("Info_TextSaveOK"));
    }
    return kExitOk;
}

int ImportPo(Session& session, const std::string& file, const std::string& in,
             const PoOptions& options) {
    if (Given(options.dryRun) ? !session.Open(file) : !session.OpenForUpdate(file)) {
        return kExitFailed;
    }
    DocumentRows& list = session.rows();
    const PoImportRequest request{options.fuzzy,
                                  CodePageOf(options.importCodePage, session.encoding())};
    std::optional<PoImportPlan> planned =
        common::cli::ForFile(in, [&] { return PlanFromInput(in, file, list, request); });
    if (!planned) {
        return kExitFailed;
    }
    PoImportPlan& plan = *planned;
    const std::string inName = in == "-" ? std::string("standard input") : in;
    if (!plan.ok) {
        Complain(inName + ":" + std::to_string(plan.errorLine) + ": " + plan.error);
        return kExitFailed;
    }
    const bool partial = Given(options.partial);
    if (plan.firstUnused != PoUnused::None) {
        const std::string where = inName + ":" + std::to_string(plan.firstUnusedLine) + ": ";
        const std::string why =
            plan.firstUnused == PoUnused::NoContext ? "a message without msgctxt names no entry"
            : plan.firstUnused == PoUnused::UnknownContext
                ? "msgctxt \"" + EscapeTsvField(Quoted(plan.firstUnusedContext)) + "\" names no entry"
                : "a second message for \"" + EscapeTsvField(Quoted(plan.firstUnusedContext)) +
                      "\" (the first is on line " + std::to_string(plan.firstUnusedFirstLine) + ")";
        if (!partial) {
            Complain(where + why + "; nothing saved");
            return kExitFailed;
        }
        Complain("warning: " + where + why + "; " + std::to_string(plan.messagesNotUsed) +
                 " messages not used");
    }
    if (plan.entriesWithoutMessage > 0 && !partial) {
        const int row = plan.firstRowWithoutMessage;
        Complain(inName + ": no message for ID " + list.GetCellText(kColumnId, row) + " (" +
                 ForTerminal(session.encoding(),
                             EscapeTsvField(Quoted(list.GetCellText(kColumnLabel, row)))) +
                 "), and " + std::to_string(plan.entriesWithoutMessage - 1) +
                 " more entries; --partial accepts that; nothing saved");
        return kExitFailed;
    }
    if (plan.fuzzySkipped > 0) {
        Complain("warning: " + std::to_string(plan.fuzzySkipped) +
                 " fuzzy messages skipped; --fuzzy takes them");
    }

    if (Given(options.dryRun)) {
        // Written as it goes, so the listing is never held whole.
        StdoutSink out;
        for (std::size_t k = 0; k < plan.changes.size(); ++k) {
            const int row = plan.changes[k].row;
            out.Append(ForTerminal(session.encoding(),
                                   list.GetCellText(kColumnId, row) + "\t" +
                                       EscapeTsvField(list.GetCellText(kColumnLabel, row)) + "\t" +
                                       EscapeTsvField(list.GetCellText(kColumnValue, row)) + "\t" +
                                       EscapeTsvField(std::string(plan.TextOf(k)))) +
                       "\n");
        }
        if (!out.Finish()) {
            Complain("cannot write to standard output");
            return kExitFailed;
        }
        return kExitOk;
    }
    if (plan.changes.empty()) {
        Say("no text changed; nothing saved");
        return kExitOk;
    }
    // The plan is used up by setting its texts, so it is gone before the save.
    const std::size_t changed = plan.changes.size();
    ApplyPoImport(list, std::move(*planned));
    Say(std::to_string(changed) + " entries changed");
    return session.Save();
}

}  // namespace lexinor::cli
