#pragma once
// Texts between the terminal and the language files. Under --encoding utf-8 the terminal speaks
// UTF-8: a text argument is taken into the file's code page, and the files' texts and the UI
// texts are printed in UTF-8. Without it, both pass as the 8-bit bytes they are.
#include <string>
#include <string_view>

#include "tools/lexinor_cli/cli.h"

namespace lexinor::cli {

// A code-page text as the terminal is to see it: in UTF-8 under a UTF-8 encoding, with a byte
// the code page leaves undefined shown as \xNN; as it is otherwise.
// Taken by value: without the option the text is handed back as it is, not copied.
[[nodiscard]] std::string ForTerminal(const Encoding& encoding, std::string text);

// The text argument named what (TEXT, QUERY) in the file's code page: converted from UTF-8
// under a UTF-8 encoding, else taken as given, with a warning when it reads as UTF-8. Returns
// the problem when the code page cannot hold it (naming the argument and the character), or
// the empty text.
[[nodiscard]] std::string FromTerminal(const Encoding& encoding, const ArgumentForms* arguments,
                                       const std::string& what, std::string& text);

}  // namespace lexinor::cli
