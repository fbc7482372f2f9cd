/*
 * Fills an Encoding from the command line and converts by it in both directions: texts of the
 * files go out through ForTerminal, arguments come in through FromTerminal. The two treat failure
 * differently. Output still gives a text, with a byte it cannot convert spelled out, while an
 * argument that cannot be converted is refused and left as it was. No state is kept between calls.
 */
#include "tools/lexinor_cli/terminal_text.h"

#include <algorithm>
#include <cstdio>

#include "platform/code_page.h"

using common::CodePageToUtf8;
using common::ConvertResult;
using common::ConvertStatus;
using common::DescribeRefusedCharacter;
using common::FindInvalidUtf8;
using common::Utf8ToCodePage;

namespace lexinor::cli {

Encoding EffectiveEncoding(const Encoding& command, const Encoding& global) {
    Encoding effective = command.Utf8() ? command : global;
    if (command.codePage != 0) {
        effective.codePage = command.codePage;
    }
    return effective;
}

// The options are bound to encoding by reference and fill it during parsing, so it must live until
// then.
void AddEncodingOptions(CLI::App* command, Encoding& encoding, const std::string& encodingHelp) {
    CLI::Option* name = command->add_option("--encoding", encoding.name, encodingHelp)
                            ->check(CLI::IsMember({"utf-8", "utf8"}, CLI::ignore_case))
                            ->type_name("utf-8");
    command
        ->add_option("--codepage", encoding.codePage,
                     "the code page of the language file's texts (default 1252)")
        ->check([](const std::string& value) {
            unsigned codePage = 0;
            const bool number = CLI::detail::lexical_cast(value, codePage);
            // CLI11 takes an empty string from a check as accepted and any other as the error to
            // show. The list in the message is plain text, to be kept in step with
            // IsSupportedCodePage.
            return number && common::IsSupportedCodePage(codePage)
                       ? std::string()
                       : "not a code page this tool converts (874, 1250 to 1254, 1256, 1257)";
        })
        ->type_name("N")
        ->needs(name);
}

std::string ForTerminal(const Encoding& encoding, std::string whole) {
    if (!encoding.Utf8()) {
        return whole;
    }
    std::string_view text = whole;
    const unsigned codePage = encoding.CodePage();
    std::string out;
    std::string part;
    while (true) {
        // Each round converts up to the first refused byte, spells that byte out and goes on after
        // it. With 0x81 refused at position 1 of three bytes, A and B around it, the result is
        // A\x81B.
        const ConvertResult r = CodePageToUtf8(text, codePage, part);
        if (r.ok()) {
            return out + part;
        }
        // Should even the part before the refused byte fail, the rest is handed back unconverted,
        // which also ends the loop.
        if (!CodePageToUtf8(text.substr(0, r.position), codePage, part).ok()) {
            return out + std::string(text);
        }
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(r.character));
        out += part + hex;
        text.remove_prefix(r.position + 1);
    }
}

namespace {

bool HasHighBytes(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return (c & 0x80) != 0; });
}

}  // namespace

std::string FromTerminal(const Encoding& encoding, const ArgumentForms* arguments,
                         const std::string& what, std::string& text) {
    if (!encoding.Utf8()) {
        // A UTF-8 terminal's argument is taken as the file's bytes, which the game reads in its
        // code page: say so rather than store or look for other characters without a word.
        if (HasHighBytes(text) && FindInvalidUtf8(text) == std::string_view::npos) {
            Complain("warning: " + what +
                     " reads as UTF-8; it is taken as the bytes given, not "
                     "converted to the file's code page");
        }
        return {};
    }
    // On Windows argv has the argument in the ANSI code page, which may have lost characters.
    const std::string& utf8 = arguments != nullptr ? arguments->Utf8Of(text) : text;
    // Plain ASCII needs no conversion.
    if (!HasHighBytes(utf8)) {
        text = utf8;
        return {};
    }
    std::string converted;
    const ConvertResult r = Utf8ToCodePage(utf8, encoding.CodePage(), converted);
    if (r.status == ConvertStatus::InvalidUtf8) {
        // The position counts from 0, the message from 1.
        return what + ": not UTF-8 (byte " + std::to_string(r.position + 1) + ")";
    }
    if (!r.ok()) {
        return what + ": " + DescribeRefusedCharacter(r, true) + " is not in code page " +
               std::to_string(encoding.CodePage());
    }
    text = std::move(converted);
    return {};
}

}  // namespace lexinor::cli
