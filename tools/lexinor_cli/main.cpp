// lexinor-cli: the editor's own operations for translators' scripts. It starts like the
// editor from its own folder (config.ini and lang.ini beside the executable), drives the same
// document core, and reports with the same UI texts.
#include <clocale>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "lexinor_version.h"
#include "platform/arguments.h"
#include "tools/cli_common/command_line.h"
#include "tools/cli_common/too_large.h"
#include "tools/lexinor_cli/cli.h"

namespace lexinor::cli {
namespace {

constexpr const char* kUsageLine = "usage: lexinor-cli [--table NAME] COMMAND ARGUMENTS";

int Run(int argc, char** argv) {
    CliContext context;
    ArgumentForms arguments{std::vector<std::string>(argv, argv + argc),
                            common::ArgumentsInUtf8(argc, argv)};
    context.options.arguments = &arguments;
    CLI::App app("The language-file editor's operations for translators' scripts.", "lexinor-cli");
    common::cli::SetUpProgram(app, kUsageLine, std::string("lexinor-cli ") + LEXINOR_VERSION_STRING,
                              "this text; COMMAND --help for one command");
    app.require_subcommand(1);
    app.fallthrough();
    app.add_option("--table", context.options.table,
                   "the character table to use in place of the Table setting")
        ->type_name("NAME");
    app.add_flag("--labels-by-position", context.options.labelsByPosition,
                 "Labels.bin names entry i by its label i, as the window does, not by hash");
    AddEncodingOptions(&app, context.options.encoding,
                       "utf-8: texts given as arguments, printed texts and text files are UTF-8, "
                       "converted from or to the code page");
    app.footer(
        "A relative --table NAME is looked for in the current folder, then beside lexinor-cli.\n"
        "Exit codes: 0 success, 1 the operation failed, 2 bad usage; find, verify and diff also "
        "give 1 when nothing matches, a text does not pass, or the files differ (COMMAND --help).");

    AddDocumentCommands(app, context);
    AddExchangeCommands(app, context);
    AddTranslationCommands(app, context);
    common::cli::AddHelpCommand(app);

    if (const std::optional<int> ended = common::cli::ParseCommandLine(app, argc, argv)) {
        return *ended;
    }
    return context.exitCode;
}

}  // namespace
}  // namespace lexinor::cli

int main(int argc, char** argv) {
    common::cli::SetProgramName("lexinor-cli");
    // Letter case follows the user's locale, as in the editor.
    std::setlocale(LC_ALL, "");
#ifdef __GLIBC__
    // Big buffers come and go (a file's bytes, blocks of rows): with a fixed threshold each one
    // goes back to the system when freed, instead of raising the threshold and staying held.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    // Texts pass byte for byte: no CR LF translation on the standard streams.
    common::cli::SetBinaryMode(stdin);
    common::cli::SetBinaryMode(stdout);
    try {
        return lexinor::cli::Run(argc, argv);
    } catch (const common::cli::FileTooLarge& e) {
        lexinor::cli::Complain(common::cli::TooLargeForMemory(e.path()));
    } catch (const std::bad_alloc&) {
        lexinor::cli::Complain("the files given are too large to be handled in memory");
    } catch (const std::exception& e) {
        lexinor::cli::Complain(std::string("failed: ") + e.what());
    } catch (...) {
        lexinor::cli::Complain("failed");
    }
    return lexinor::cli::kExitFailed;
}
