#pragma once
// What every lexinor-cli command shares: exit codes, the global options, output and error
// helpers, and the registration functions of the command groups (one file each).
#include <CLI/CLI.hpp>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/code_page.h"
#include "platform/file_functions.h"
#include "platform/quoted_text.h"
#include "tools/cli_common/exit_codes.h"
#include "tools/cli_common/output.h"
#include "tools/cli_common/streams.h"

namespace lexinor::cli {

using common::cli::kExitFailed;
using common::cli::kExitOk;
using common::cli::kExitUsage;
using common::cli::Complain;
using common::cli::FileError;
using common::cli::PieceHandler;
using common::cli::ReadAll;
using common::cli::ReadInPieces;
using common::cli::ReadProblem;
using common::cli::ReplaceFailureText;
using common::cli::Say;
using common::cli::StreamRead;
using common::cli::WriteOut;

// --encoding and --codepage: how the terminal's texts, or a text file's, relate to the 8-bit
// texts of the language file.
struct Encoding {
    std::string name;       // empty: texts pass as the code-page bytes they are
    unsigned codePage = 0;  // 0: not given
    [[nodiscard]] bool Utf8() const { return !name.empty(); }
    [[nodiscard]] unsigned CodePage() const {
        return codePage != 0 ? codePage : common::kDefaultCodePage;
    }
};

// The command's own --encoding and --codepage where it gives them, else the global ones.
[[nodiscard]] Encoding EffectiveEncoding(const Encoding& command, const Encoding& global);

// Adds --encoding and --codepage (which needs --encoding) to a command or the program.
void AddEncodingOptions(CLI::App* command, Encoding& encoding, const std::string& encodingHelp);

// The program's arguments as argv gives them and in UTF-8, one for one (ArgumentsInUtf8).
struct ArgumentForms {
    std::vector<std::string> given;
    std::vector<std::string> utf8;  // empty when they could not be had
    // The UTF-8 form of the argument given as text: of the last one, since a text argument is
    // its command's last. text itself when no argument is text or the forms are not known.
    [[nodiscard]] const std::string& Utf8Of(const std::string& text) const {
        if (utf8.size() == given.size()) {
            for (std::size_t k = given.size(); k-- > 1;) {
                if (given[k] == text) {
                    return utf8[k];
                }
            }
        }
        return text;
    }
};

// Options given before or after the command.
struct GlobalOptions {
    std::string table;  // --table NAME; empty for the Table setting
    // --encoding utf-8: arguments, printed texts and text files are UTF-8.
    Encoding encoding;
    const ArgumentForms* arguments = nullptr;  // where text arguments are read in UTF-8
    // --labels-by-position: Labels.bin matched to entries by position, not by hash.
    bool labelsByPosition = false;
};

struct CliContext {
    GlobalOptions options;
    int exitCode = kExitOk;  // set by the command that ran
};

// Each command group adds its subcommands; their callbacks set context.exitCode.
void AddDocumentCommands(CLI::App& app, CliContext& context);     // info, set, find
void AddExchangeCommands(CLI::App& app, CliContext& context);     // export, import, verify
void AddTranslationCommands(CLI::App& app, CliContext& context);  // diff, merge

// Frees what the vector holds; assigning {} would only empty it and keep its room.
template <typename T>
void Release(std::vector<T>& items) {
    std::vector<T>().swap(items);
}

// Standard output written as it is given, for listings that are never held whole; after the
// first failed write the rest is dropped.
class StdoutSink final : public common::ContentSink {
public:
    bool Append(std::span<const uint8_t> bytes) override {
        ok_ = ok_ && std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
        return ok_;
    }
    using common::ContentSink::Append;
    // False when any of it could not be written.
    [[nodiscard]] bool Finish() { return ok_ && std::fflush(stdout) == 0; }

private:
    bool ok_ = true;
};
// The first size bytes of a file, piece by piece; false when a piece cannot be read (the
// file shrank, or a read failed part way).
[[nodiscard]] bool ReadFileInPieces(const std::string& path, std::size_t size,
                                    std::size_t pieceBytes, const PieceHandler& onPiece);

// True, with a message, when out (not standard output) is the very file of one of inputs (by
// file identity, whatever the names): an output never lands on what the command reads, so
// the command stops before it reads or writes anything. Empty inputs are skipped.
[[nodiscard]] bool OutputIsAnInput(const std::string& out, const std::vector<std::string>& inputs);

// The same for two outputs of one command, which need not exist yet: then their names are
// compared as the system resolves them.
[[nodiscard]] bool OutputsAreOneFile(const std::string& a, const std::string& b);

// Labels.bin beside a language file, which an open reads.
[[nodiscard]] std::string LabelsBeside(const std::string& languageFile);

// A text or msgctxt as a message quotes it.
using common::Quoted;

// "a TAB", "a CR", "a TAB and a CR" or the empty text: what keeps text from passing through
// a text file unchanged.
[[nodiscard]] std::string SeparatorsIn(std::string_view text);

// Writes a whole output file the one safe way; "-" is standard output. On failure, reason
// holds the system's words.
[[nodiscard]] bool WriteOutputFile(const std::string& path, std::span<const uint8_t> bytes,
                                   std::string& reason);

// An output written as produce gives it, piece by piece, the same way.
//   Written.
//   Refused: produce gave up (its caller knows why); no file changed, and nothing reached
//     standard output.
//   Failed: the output could not be written; reason holds the system's words.
// A producer that may give up (mayRefuse) is run once into a DiscardingSink before anything
// goes to standard output, and again when a file could not even be begun: its refusal comes
// before a failed write, as with an output built whole before it is written. So produce must
// give the same each time it runs.
enum class OutputWrite { Written, Refused, Failed };
[[nodiscard]] OutputWrite WriteOutputPieces(const std::string& path,
                                            const common::ContentProducer& produce, bool mayRefuse,
                                            std::string& reason);

}  // namespace lexinor::cli
