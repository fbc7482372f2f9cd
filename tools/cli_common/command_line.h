#pragma once
// The command-line conventions both tools keep: -V beside --version, help [COMMAND], lower-case
// "usage:" lines, and usage errors that name the command meant or the arguments left over.

#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace common::cli {

// The one of names fewest edits away from given (a letter added, dropped or changed, or two
// neighbours swapped; letter case aside), when that is at most a third of the name's length
// and at least one edit; the empty text when none is that near. A tie goes to the earlier name.
[[nodiscard]] std::string NearestName(std::string_view given,
                                      const std::vector<std::string>& names);

// "usage: ..." lines: programLine for the program itself, CLI11's own for each command.
class UsageFormatter : public CLI::Formatter {
public:
    explicit UsageFormatter(std::string programLine) : programLine_(std::move(programLine)) {}
    std::string make_usage(const CLI::App* app, std::string name) const override;

private:
    std::string programLine_;
};

// The formatter, -V and --version (printing version), -h and --help (helpText beside them).
// Call before the commands are added: they take the help flag and the formatter from the program.
void SetUpProgram(CLI::App& app, const std::string& usageLine, const std::string& version,
                  const std::string& helpText);

// "help [COMMAND]": alone the program's --help, with a command that command's --help. Call after
// the commands are added, so that it is listed last and knows their names.
void AddHelpCommand(CLI::App& app);

// The end of a command's help: note, if any, then "Exit codes: " + codes + ".", the codes it
// really gives.
void SetExitCodes(CLI::App& command, const std::string& codes, const std::string& note = {});

// "unknown command 'instal'; did you mean 'install'?" (no suggestion when none is near).
[[nodiscard]] std::string UnknownCommandText(const CLI::App& app, const std::string& given);

// A failed parse as standard error reports it: reason follows the program's name; usage is the
// usage line of the command at fault (or of the program), then where to read more.
struct UsageError {
    std::string reason;
    std::string usage;
};
[[nodiscard]] UsageError DescribeUsageError(const CLI::App& app, const CLI::ParseError& error,
                                            int argc, const char* const* argv);

// Parses the command line, which runs the command chosen. The exit code when the parse itself
// ended the run: 0 after --help, --version or help, the usage code after a usage error, told
// on standard error with the usage of the command at fault.
[[nodiscard]] std::optional<int> ParseCommandLine(CLI::App& app, int argc, char** argv);

}  // namespace common::cli
