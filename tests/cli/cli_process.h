#pragma once
// Running a built command-line program from a test: the shell command line, its quoting on
// each platform, and what the run gave.

#include <cstdlib>
#include <string>
#include <vector>

#ifndef _WIN32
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
// them back.
inline ProgramRun RunCommandLine(std::string command, const std::string& outFile,
                                 const std::string& errFile) {
    command.append(" > ").append(ShellQuoted(outFile));
    command.append(" 2> ").append(ShellQuoted(errFile));
    ProgramRun run;
#ifdef _WIN32
    // cmd /c drops the outer quotes of the whole line.
    run.code = std::system(std::string("\"").append(command).append("\"").c_str());
#else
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
