#pragma once
// Running a built command-line program from a test: the shell command line, its quoting on
// each platform, and what the run gave.

#include <cstdlib>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#endif

#include "core/language_file.h"
#include "tests/unit/test_files.h"

namespace lexinor::test {

#ifdef _WIN32
inline constexpr const char* kLexinorCli = "lexinor-cli.exe";
#else
inline constexpr const char* kLexinorCli = "lexinor-cli";
#endif

// One argument as the platform's shell reads it back unchanged.
inline std::string ShellQuoted(const std::string& arg) {
#ifdef _WIN32
    return std::string("\"").append(arg).append("\"");
#else
    std::string out = "'";
    for (const char c : arg) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
#endif
}

inline std::string AsText(const std::vector<uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

struct ProgramRun {
    int code = -1;
    std::string out;
    std::string err;
};

// Runs the command line with its standard output and error sent to these files, then reads
// them back. On Windows, asCharacters passes it as UTF-8 characters through the wide command
// line, as a console passes what is typed whatever the ANSI code page; elsewhere bytes are
// characters.
inline ProgramRun RunCommandLine(std::string command, const std::string& outFile,
                                 const std::string& errFile, bool asCharacters = false) {
    command.append(" > ").append(ShellQuoted(outFile));
    command.append(" 2> ").append(ShellQuoted(errFile));
    ProgramRun run;
#ifdef _WIN32
    // cmd /c drops the outer quotes of the whole line.
    command = std::string("\"").append(command).append("\"");
    if (asCharacters) {
        std::wstring wide(command.size() + 1, L'\0');
        const int length =
            MultiByteToWideChar(CP_UTF8, 0, command.data(), static_cast<int>(command.size()),
                                wide.data(), static_cast<int>(wide.size()));
        wide.resize(static_cast<std::size_t>(length > 0 ? length : 0));
        run.code = _wsystem(wide.c_str());
    } else {
        run.code = std::system(command.c_str());
    }
#else
    static_cast<void>(asCharacters);
    const int status = std::system(command.c_str());
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    run.out = AsText(ReadBytes(outFile));
    run.err = AsText(ReadBytes(errFile));
    return run;
}

// Every entry's text of a language file's bytes, in entry order.
inline std::vector<std::string> TextsOf(const std::vector<uint8_t>& bytes) {
    const LanguageFileView view(bytes);
    std::vector<std::string> texts;
    for (uint32_t i = 0; i < view.EntryCount(); ++i) {
        texts.emplace_back(view.Text(i));
    }
    return texts;
}

}  // namespace lexinor::test
