// Carrying translations across game updates: diff and merge of language files, matched by
// hash. Texts are compared and merged as the files' bytes.
#include <charconv>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/labels.h"
#include "core/language_diff.h"
#include "core/language_merge.h"
#include "platform/file_functions.h"
#include "tools/cli_common/command_line.h"
#include "tools/cli_common/too_large.h"
#include "tools/cli_common/tsv_escape.h"
#include "tools/lexinor_cli/cli.h"
#include "tools/lexinor_cli/session.h"
#include "tools/lexinor_cli/terminal_text.h"

using common::ReplaceFileContents;
using common::ReplaceOptions;
using common::ReplaceResult;
using common::cli::EscapeTsvField;
using common::cli::SetExitCodes;

namespace lexinor::cli {
namespace {

// A language file read and tested as the editor opens it, for its bytes and the texts its
// Label cells would show; the entries are not listed, which would hold every text twice.
struct OpenedFile {
    Session session;
    // Used to name the file in the line about missing labels; ConfiguredFile sets it.
    std::string path;
    // Labels.bin's bytes, read when the first label is asked for; each name is looked up in
    // them, as the editor's list would show it.
    std::optional<std::vector<uint8_t>> labels;
    // Where each entry's label starts, matched by hash, once the first label is asked for.
    std::optional<std::vector<uint32_t>> labelStarts;

    [[nodiscard]] LanguageFileView View() { return LanguageFileView(session.document().fileBytes); }
    // The label for a TSV line: the name Labels.bin gives the entry, else its hash as text, and
    // empty for kNoEntry. The first call reads Labels.bin and, when matching by hash, works out
    // the label starts for the whole file; later calls reuse both, so a run that prints no rows
    // never pays for them.
    [[nodiscard]] std::string Label(uint32_t index) {
        if (index == kNoEntry) {
            return {};
        }
        const LanguageDocument& document = session.document();
        if (!labels) {
            try {
                labels = document.ReadLabels();
            } catch (const std::exception&) {
                labels.emplace();  // no room for the names: the hashes stand, as in the editor
            }
        }
        if (index < document.EntryCount()) {
            if (session.labelsByPosition()) {
                // By position the name is looked up directly for each call, so no starts are kept
                // and no count of missing names is said.
                if (const auto name = LabelNameAt(*labels, document.Positions(), index)) {
                    return std::string(*name);
                }
            } else {
                if (!labelStarts) {
                    labelStarts = LabelStartsByHash(*labels, View());
                    // Said at most once per file, since labelStarts is set from here on. With no
                    // label bytes at all the hashes stand without a word.
                    if (!labels->empty()) {
                        const uint32_t named = LabelsNamed(*labelStarts);
                        Session::SayLabelsMissing(path, named, document.EntryCount());
                    }
                }
                if ((*labelStarts)[index] != kNoLabel) {
                    return std::string(TextAt(*labels, (*labelStarts)[index], kMaxLabelLength));
                }
            }
        }
        return HashText(View().Entry(index).hash);
    }
    // IDs count from 1 while indices count from 0, so index 4 is shown as 5. A missing entry gives
    // an empty cell, which keeps the columns in place.
    [[nodiscard]] std::string Id(uint32_t index) const {
        return index == kNoEntry ? std::string() : std::to_string(index + 1);
    }
    // As the list shows it: through the character table, as find shows it; a TSV field as
    // the terminal is to see it.
    [[nodiscard]] std::string Text(uint32_t index) {
        if (index == kNoEntry) {
            return {};
        }
        std::string shown;
        ShownTextOf(View().Text(index), session.table(), shown);
        return Field(shown);
    }
    [[nodiscard]] std::string Field(std::string_view text) const {
        // Escaping comes before the conversion, so the \xNN that ForTerminal puts in for an
        // undefined byte does not itself go through the escaping.
        return ForTerminal(session.encoding(), EscapeTsvField(text));
    }
};

// The file's session configured, nothing read yet.
std::unique_ptr<OpenedFile> ConfiguredFile(const GlobalOptions& options, const std::string& path) {
    // Kept on the heap so that a null pointer can stand for failure. Configure has already given
    // its message by then, so callers only return their exit code.
    auto file = std::make_unique<OpenedFile>();
    file->path = path;
    if (!file->session.Configure(options)) {
        return nullptr;
    }
    return file;
}

std::unique_ptr<OpenedFile> OpenFile(const GlobalOptions& options, const std::string& path) {
    auto file = ConfiguredFile(options, path);
    return file && file->session.Read(path) ? std::move(file) : nullptr;
}

// One TSV line: tabs between the fields and a newline at the end. The fields are taken as they
// are, so a text must have been through Field first, or a tab inside it would shift the columns.
std::string Join(const std::vector<std::string>& fields) {
    std::string line;
    for (std::size_t k = 0; k < fields.size(); ++k) {
        line += (k == 0 ? "" : "\t") + fields[k];
    }
    return line + "\n";
}

// Here 1 means that the files differ, so a failure needs its own code, 2; returning kExitFailed as
// merge does would not keep to this set.
constexpr int kDiffSame = 0;
constexpr int kDiffDiffer = 1;
constexpr int kDiffTrouble = 2;

int Diff(const GlobalOptions& options, const std::string& pathA, const std::string& pathB,
         bool tsv) {
    const auto a = OpenFile(options, pathA);
    // B is opened only when A was, so a null b covers the failure of either file, and just one
    // message is given. Both sessions stay alive to the end because the rows hold only indices
    // into them.
    const auto b = a ? OpenFile(options, pathB) : nullptr;
    if (!b) {
        return kDiffTrouble;
    }
    const LanguageDiff diff = DiffLanguageFiles(a->View(), b->View());
    std::string out;
    if (tsv) {
        // Written as it grows: the lines of two big files would otherwise all be held at once.
        constexpr std::size_t kFlushSize = std::size_t{1} << 20;
        for (const DiffRow& row : diff.rows) {
            // Checked before a row is added, so what is left after the last row goes out through
            // the WriteOut after the loop. A write that fails midway returns trouble even though
            // some lines are already out.
            if (out.size() >= kFlushSize) {
                if (!WriteOut(stdout, out)) {
                    Complain("cannot write to standard output");
                    return kDiffTrouble;
                }
                out.clear();
            }
            const char* kind = row.kind == DiffKind::Added     ? "added"
                               : row.kind == DiffKind::Removed ? "removed"
                                                               : "changed";
            // B's name for the entry is preferred; A is asked only when the entry is not in B.
            const std::string label =
                row.indexB != kNoEntry ? b->Label(row.indexB) : a->Label(row.indexA);
            // For an entry that A lacks and B has at index 4, both cells of A are empty and B's ID
            // is 5. Using b for the label's Field is fine for either file, as both sessions were
            // configured with the same options.
            out += Join({kind, b->Field(label), a->Id(row.indexA), b->Id(row.indexB),
                         a->Text(row.indexA), b->Text(row.indexB)});
        }
    } else {
        out = "added: " + std::to_string(diff.added) +
              "\nremoved: " + std::to_string(diff.removed) +
              "\nchanged: " + std::to_string(diff.changed) +
              "\nunchanged: " + std::to_string(diff.unchanged) + "\n";
    }
    if (!WriteOut(stdout, out)) {
        Complain("cannot write to standard output");
        return kDiffTrouble;
    }
    return diff.Same() ? kDiffSame : kDiffDiffer;
}

// Compares the files themselves and not the spelling of their paths, so x.bin and ./x.bin are one
// file. An error, such as a path that is not there yet, counts as not the same.
bool SameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) && !error;
}

// An empty base or report means that the option was not given; OUT and the report may be - for
// standard output.
struct MergeArguments {
    std::string translated;
    std::string updated;
    std::string out;
    std::string base;
    std::string report;
    bool dryRun = false;
};

// Builds the whole report in memory as TSV, header first. The texts pass through Field, so under
// --encoding utf-8 a report written to a file is in UTF-8 too. The last column is there without a
// base as well, left empty, so every line has seven fields.
std::string ReportOf(const MergeResult& merged, OpenedFile& t, OpenedFile& u, OpenedFile* base) {
    std::string report = Join({"kind", "label", "updated_id", "translated_id", "updated_text",
                               "translated_text", "old_original_text"});
    for (const MergeRow& row : merged.rows) {
        const char* kind = row.note == MergeNote::New      ? "new"
                           : row.note == MergeNote::Review ? "review"
                                                           : "removed";
        // An entry that is gone from UPDATED has no index there and takes its label from
        // TRANSLATED.
        const std::string label =
            row.indexUpdated != kNoEntry ? u.Label(row.indexUpdated) : t.Label(row.indexTranslated);
        report += Join({kind, u.Field(label), u.Id(row.indexUpdated), t.Id(row.indexTranslated),
                        u.Text(row.indexUpdated), t.Text(row.indexTranslated),
                        base ? base->Text(row.indexBase) : ""});
    }
    return report;
}

int Merge(const GlobalOptions& options, const MergeArguments& args) {
    common::UpdateLock lock;
    if (!args.dryRun) {
        // OUT may be TRANSLATED, which keeps its .bak; no other input, and the report lands
        // on no input and not on OUT.
        if (OutputIsAnInput(args.out, {args.updated, args.base}) ||
            OutputIsAnInput(args.report, {args.translated, args.updated, args.base,
                                          LabelsBeside(args.translated),
                                          LabelsBeside(args.updated)}) ||
            OutputsAreOneFile(args.report, args.out)) {
            return kExitFailed;
        }
    }
    auto t = ConfiguredFile(options, args.translated);
    if (!t) {
        return kExitFailed;
    }
    // The character table is an input too; which file it is is known once it was looked for.
    if (!args.dryRun && (OutputIsAnInput(args.out, {t->session.tablePath()}) ||
                         OutputIsAnInput(args.report, {t->session.tablePath()}))) {
        return kExitFailed;
    }
    // OUT may be TRANSLATED: read and replaced as one step.
    if ((!args.dryRun && !LockOutput(args.out, t->session, lock)) ||
        !t->session.Read(args.translated)) {
        return kExitFailed;
    }
    const auto u = OpenFile(options, args.updated);
    const auto base = u && !args.base.empty() ? OpenFile(options, args.base) : nullptr;
    if (!u || (!args.base.empty() && !base)) {
        return kExitFailed;
    }
    const std::span<const uint8_t> baseBytes =
        base ? std::span<const uint8_t>(base->session.document().fileBytes)
             : std::span<const uint8_t>();
    const MergeResult merged = MergeTranslation(
        t->session.document().fileBytes, u->session.document().fileBytes, base ? &baseBytes : nullptr);
    if (merged.built != BuildResult::Built) {
        Complain(FileError(
            args.updated, "",
            u->session.UiText(merged.built == BuildResult::NoEntries ? "Error_ProcFailedSize"
                                                                     : "Error_ProcFailedOffset")));
        return kExitFailed;
    }
    // Carried over but still the original's text is not translated: it is counted with the
    // new entries as still to translate.
    const std::string summary =
        "merged: " + std::to_string(merged.translated - merged.stillOriginal) + " translated, " +
        std::to_string(merged.added + merged.stillOriginal) + " to translate (" +
        std::to_string(merged.added) + " new), " + std::to_string(merged.review) + " to review, " +
        std::to_string(merged.removed) + " removed";
    if (args.dryRun) {
        Say(summary + " (dry run: nothing written)");
        if (!args.report.empty() && !WriteOut(stdout, ReportOf(merged, *t, *u, base.get()))) {
            Complain("cannot write to standard output");
            return kExitFailed;
        }
        return kExitOk;
    }
    if (args.out == "-") {
        if (!WriteOut(stdout, merged.image)) {
            Complain("cannot write to standard output");
            return kExitFailed;
        }
    } else {
        // Writing over one of the inputs keeps its old content as the save does.
        ReplaceOptions replace;
        replace.keepBackup = SameFile(args.out, args.translated) ||
                             SameFile(args.out, args.updated) ||
                             (!args.base.empty() && SameFile(args.out, args.base));
        PauseBeforeSaveForTesting();
        const ReplaceResult written = ReplaceFileContents(args.out, merged.image, replace);
        if (!written.ok()) {
            Complain(FileError(args.out, ReplaceFailureText(written),
                               u->session.UiText("Error_SaveFailed")));
            return kExitFailed;
        }
    }
    if (!args.report.empty()) {
        const std::string report = ReportOf(merged, *t, *u, base.get());
        std::string reason;
        if (!WriteOutputFile(args.report,
                             std::span<const uint8_t>(
                                 reinterpret_cast<const uint8_t*>(report.data()), report.size()),
                             reason)) {
            Complain(FileError(args.report, reason));
            return kExitFailed;
        }
    }
    if (args.out != "-") {
        Say(summary);
    }
    return kExitOk;
}

}  // namespace

// Adds both subcommands to app. Their callbacks hold context by reference, so it must outlive the
// parsing, and they leave their result in its exitCode.
void AddTranslationCommands(CLI::App& app, CliContext& context) {
    struct DiffArguments {
        std::string a;
        std::string b;
        bool tsv = false;
    };
    // Shared with the callback, which runs after this function has returned; the options below
    // write into the same object while parsing.
    const auto diffArgs = std::make_shared<DiffArguments>();
    CLI::App* diff = app.add_subcommand(
        "diff", "entries of two language files compared by hash; exit 0 same, 1 differ, 2 trouble");
    diff->add_option("A", diffArgs->a, "the first language file")->required();
    diff->add_option("B", diffArgs->b, "the second language file")->required();
    diff->add_flag("--tsv", diffArgs->tsv,
                   "one line per difference: kind (added, removed, changed), label or hash, ID "
                   "in A, ID in B, text in A, text in B");
    SetExitCodes(*diff,
                 "0 the same entries and texts, 1 they differ, 2 trouble (a file cannot be "
                 "read, or the output written) or bad usage");
    diff->callback([&context, diffArgs] {
        // What the comparison cannot hold is told as A's being too large: trouble, not a
        // difference.
        try {
            // The exception is caught here so that the exit code becomes 2. Left to pass through,
            // it would skip the setting of exitCode in this callback.
            context.exitCode = common::cli::ForFile(diffArgs->a, [&] {
                return Diff(context.options, diffArgs->a, diffArgs->b, diffArgs->tsv);
            });
        } catch (const common::cli::FileTooLarge& e) {
            Complain(common::cli::TooLargeForMemory(e.path()));
            context.exitCode = kDiffTrouble;
        }
    });

    const auto mergeArgs = std::make_shared<MergeArguments>();
    CLI::App* merge = app.add_subcommand(
        "merge", "UPDATED with the texts of TRANSLATED for every entry it has, into OUT");
    merge->add_option("TRANSLATED", mergeArgs->translated, "the translated language file")
        ->required();
    merge->add_option("UPDATED", mergeArgs->updated, "the new original language file")->required();
    merge
        ->add_option("OUT", mergeArgs->out,
                     "the merged file (may be TRANSLATED, which then keeps a .bak); - for "
                     "standard output")
        ->required();
    merge
        ->add_option("--base", mergeArgs->base,
                     "the original TRANSLATED was made from: entries whose original changed are "
                     "listed for review")
        ->type_name("OLD_ORIGINAL");
    merge
        ->add_option("--report", mergeArgs->report,
                     "the entries that need a translator, one a line after a header row: kind "
                     "(new, review, removed), label or hash, ID in UPDATED, ID in TRANSLATED, "
                     "text in UPDATED, text in TRANSLATED, text in OLD_ORIGINAL; - for standard "
                     "output")
        ->type_name("FILE");
    merge->add_flag("--dry-run", mergeArgs->dryRun,
                    "write no file; say what the merge gives, with the report on standard output");
    SetExitCodes(*merge, "0 success, 1 the operation failed, 2 bad usage");
    // The merged file takes TRANSLATED's texts: what it cannot hold is told as TRANSLATED's
    // being too large.
    merge->callback([&context, mergeArgs] {
        // Unlike diff, nothing is caught here: a FileTooLarge passes on to whoever runs the
        // parsing.
        context.exitCode = common::cli::ForFile(
            mergeArgs->translated, [&] { return Merge(context.options, *mergeArgs); });
    });
}

}  // namespace lexinor::cli
