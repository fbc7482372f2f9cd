/*
 * Gives a command line program built on CLI11 its usage text, help command and error reports.
 * SetUpProgram comes first, then the program's commands and AddHelpCommand, and ParseCommandLine
 * runs last. The commands' callbacks run inside that parse, so whatever they throw as a
 * CLI::ParseError ends in the same place as the parser's own errors. There DescribeUsageError
 * works out what the user most likely got wrong, with a suggestion from NearestName where a
 * command name is close enough.
 */
#include "tools/cli_common/command_line.h"

#include <algorithm>
#include <cctype>
#include <iostream>
#include <memory>

#include "platform/quoted_text.h"
#include "tools/cli_common/exit_codes.h"
#include "tools/cli_common/output.h"

namespace common::cli {
namespace {

// The cast matters for characters above 127: where char is signed they are negative, and
// std::tolower is undefined for such values.
char Folded(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Edits between a and b: insertions, deletions, substitutions and swaps of neighbours.
std::size_t EditDistance(std::string_view a, std::string_view b) {
    const std::size_t columns = b.size() + 1;
    // One flat table, row by row: at(i, j) is the distance between the first i characters of a and
    // the first j of b. Each cell needs only cells above it or to its left, so one pass fills it.
    std::vector<std::size_t> d((a.size() + 1) * columns);
    const auto at = [&](std::size_t i, std::size_t j) -> std::size_t& {
        return d[i * columns + j];
    };
    // Against an empty text, every character costs one edit; these borders are what the loops
    // below build on.
    for (std::size_t i = 0; i <= a.size(); ++i) {
        at(i, 0) = i;
    }
    for (std::size_t j = 0; j <= b.size(); ++j) {
        at(0, j) = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t cost = Folded(a[i - 1]) == Folded(b[j - 1]) ? 0 : 1;
            at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + cost});
            // Two neighbours swapped count as one edit, not two substitutions: "chekc" is 1 away
            // from "check".
            if (i > 1 && j > 1 && Folded(a[i - 1]) == Folded(b[j - 2]) &&
                Folded(a[i - 2]) == Folded(b[j - 1])) {
                at(i, j) = std::min(at(i, j), at(i - 2, j - 2) + 1);
            }
        }
    }
    return at(a.size(), b.size());
}

// "help instal": reported like an unknown command on the command line itself.
class UnknownCommandError : public CLI::ParseError {
public:
    // A type of its own lets DescribeUsageError recognise this error and keep its text. The exit
    // code must not be Success, or ParseCommandLine would take it for a normal end.
    explicit UnknownCommandError(const std::string& text)
        : CLI::ParseError("UnknownCommand", text, CLI::ExitCodes::ExtrasError) {}
};

std::vector<std::string> CommandNames(const CLI::App& app) {
    std::vector<std::string> names;
    // With a filter, get_subcommands goes through all commands defined; without one it returns
    // only those chosen on the command line.
    for (const CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; })) {
        names.push_back(command->get_name());
    }
    return names;
}

const CLI::App* FindCommand(const CLI::App& app, const std::string& name) {
    for (const CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; })) {
        if (command->get_name() == name) {
            return command;
        }
    }
    return nullptr;
}

// An argument that CLI11 would take for an option; "-" is standard input or output.
bool LooksLikeOption(const std::string& arg) {
    return arg.size() > 1 && arg[0] == '-';
}

std::string Quote(const std::string& text) {
    return "'" + common::Quoted(text) + "'";
}

// The parser's own message with every long argument in it cut as a message quotes text.
std::string WithArgumentsCut(std::string message, const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (arg.size() <= common::kQuotedLength) {
            continue;
        }
        const std::string cut = common::Quoted(arg);
        // The search goes on behind the inserted text, so the replacement is not searched again
        // and the loop ends.
        for (std::size_t at = message.find(arg); at != std::string::npos;
             at = message.find(arg, at + cut.size())) {
            message.replace(at, arg.size(), cut);
        }
    }
    return message;
}

}  // namespace

// Up to a third of the name's length may differ, but at least one edit: 2 for "install", 1 for
// "help". The first of equally near names wins, and the result is empty when none is near enough.
std::string NearestName(std::string_view given, const std::vector<std::string>& names) {
    std::string nearest;
    std::size_t best = 0;
    for (const std::string& name : names) {
        const std::size_t distance = EditDistance(given, name);
        const std::size_t allowed = std::max<std::size_t>(1, name.size() / 3);
        if (distance <= allowed && (nearest.empty() || distance < best)) {
            nearest = name;
            best = distance;
        }
    }
    return nearest;
}

std::string UsageFormatter::make_usage(const CLI::App* app, std::string name) const {
    // Only the program itself has no parent; its usage is the line given to SetUpProgram, while
    // commands get CLI11's text with a small "usage:".
    if (app->get_parent() == nullptr) {
        return programLine_ + "\n";
    }
    std::string usage = CLI::Formatter::make_usage(app, std::move(name));
    const std::size_t at = usage.find("Usage:");
    if (at != std::string::npos) {
        usage.replace(at, 6, "usage:");
    }
    return usage;
}

// Call this before adding commands: CLI11 hands the formatter and the help flag down to a command
// at the moment it is added.
void SetUpProgram(CLI::App& app, const std::string& usageLine, const std::string& version,
                  const std::string& helpText) {
    app.formatter(std::make_shared<UsageFormatter>(usageLine));
    app.set_version_flag("-V,--version", version, "the program's version");
    app.set_help_flag("-h,--help", helpText);
}

void AddHelpCommand(CLI::App& app) {
    CLI::App* help = app.add_subcommand("help", "this text; help COMMAND is COMMAND --help");
    // Shared with the callback, which runs after this function has returned. The app is held by
    // reference and must outlive the parse.
    const auto name = std::make_shared<std::string>();
    help->add_option("COMMAND", *name, "the command to tell about");
    SetExitCodes(*help, "0 shown, 2 no such command");
    help->callback([&app, name] {
        if (name->empty()) {
            // The help command itself is chosen now: the program's help is asked for directly.
            std::cout << app.get_formatter()->make_help(&app, app.get_name(),
                                                        CLI::AppFormatMode::Normal);
        } else if (const CLI::App* command = FindCommand(app, *name); command != nullptr) {
            std::cout << command->help(app.get_name());
        } else {
            throw UnknownCommandError(UnknownCommandText(app, *name));
        }
        std::cout.flush();
        // Ends the parse with exit code 0, so ParseCommandLine returns a value and the program
        // stops there.
        throw CLI::Success();
    });
}

void SetExitCodes(CLI::App& command, const std::string& codes, const std::string& note) {
    command.footer((note.empty() ? "" : note + "\n") + "Exit codes: " + codes + ".");
}

std::string UnknownCommandText(const CLI::App& app, const std::string& given) {
    std::string text = "unknown command " + Quote(given);
    if (const std::string nearest = NearestName(given, CommandNames(app)); !nearest.empty()) {
        text += "; did you mean " + Quote(nearest) + "?";
    }
    return text;
}

UsageError DescribeUsageError(const CLI::App& app, const CLI::ParseError& error, int argc,
                              const char* const* argv) {
    // Skips the program's name; with an argc of 0 both ends meet and the list is empty.
    const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    const std::vector<CLI::App*> chosen = app.get_subcommands();
    const CLI::App* command = chosen.empty() ? &app : chosen.front();
    // The parser's own message is the fallback, replaced below only where the leftover arguments
    // tell more.
    UsageError report{WithArgumentsCut(error.what(), args), {}};
    if (dynamic_cast<const UnknownCommandError*>(&error) != nullptr) {
        command = &app;
    } else {
        // What no option or argument took, in the order given: a word before the command's
        // name was meant as the command, words after it are more than the command takes.
        const auto named = std::find(args.begin(), args.end(), command->get_name());
        // With no command chosen, every argument counts as standing before one.
        const std::size_t commandAt =
            command == &app ? args.size() : static_cast<std::size_t>(named - args.begin());
        // A copy, from which each match is removed, so an argument given twice but left over once
        // is counted once.
        std::vector<std::string> left = app.remaining(true);
        std::vector<std::string> before;
        std::vector<std::string> after;
        for (std::size_t i = 0; i < args.size(); ++i) {
            const auto it = std::find(left.begin(), left.end(), args[i]);
            if (it != left.end() && args[i] != "--") {
                (i < commandAt ? before : after).push_back(args[i]);
                left.erase(it);
            }
        }
        const auto word = std::find_if_not(before.begin(), before.end(), LooksLikeOption);
        if (word != before.end()) {
            report.reason = UnknownCommandText(app, *word);
            // The mistake lies in the command's name, so the program's usage is shown and not that
            // of a command found later in the line.
            command = &app;
        } else if (command != &app && !after.empty() &&
                   std::none_of(after.begin(), after.end(), LooksLikeOption)) {
            // Even when another error came first (an argument that is no number): the usual
            // cause is a path with spaces that was not quoted and so split in several.
            std::string words;
            for (const std::string& arg : after) {
                words += (words.empty() ? "" : " ") + Quote(arg);
            }
            // For "unpack my car.u1car out", "my" becomes CARFILE and "car.u1car" OUT, so the
            // message names 'out' as too many.
            report.reason = "too many arguments for " + command->get_name() + ": " + words +
                            " (a path or text with spaces must be given in quotes)";
        }
    }

    // make_usage belongs to CLI::Formatter and not to the base type returned here; with another
    // kind of formatter the usage part stays empty.
    const auto formatter = std::dynamic_pointer_cast<CLI::Formatter>(command->get_formatter());
    const std::string program = app.get_name();
    if (command == &app) {
        report.usage = (formatter ? formatter->make_usage(&app, program) : std::string()) + "Run " +
                       program + " --help for the commands.\n";
    } else {
        const std::string name = program + " " + command->get_name();
        report.usage = (formatter ? formatter->make_usage(command, name) : std::string()) + "Run " +
                       name + " --help for its arguments and options.\n";
    }
    return report;
}

// No value means the parse succeeded and the chosen command has run; the caller then returns its
// own exit code. Exceptions other than CLI::ParseError pass through to the caller.
std::optional<int> ParseCommandLine(CLI::App& app, int argc, char** argv) {
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help and version requests arrive as exceptions too, with the code Success, and must not
        // be reported as bad usage.
        if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
            return app.exit(e);
        }
        const UsageError error = DescribeUsageError(app, e, argc, argv);
        Complain(error.reason);
        static_cast<void>(WriteOut(stderr, error.usage));
        return kExitUsage;
    }
    return std::nullopt;
}

}  // namespace common::cli
