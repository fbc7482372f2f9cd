#pragma once
// gettext PO files, as translators' tools read and write them. Texts here are UTF-8; the
// conversion from and to the code page is the caller's.
//
// Writing: one message per entry,
//     #. ID 12
//     #: Polish.bin:12          (when the caller gives a reference)
//     msgctxt "the entry's name"
//     msgid "the source text"
//     msgstr "the translation"
// with the C escapes of the PO rules (\\ \" \n \r \t \a \b \f \v, other control bytes in
// octal) and a text that holds line feeds split after each of them, as msgcat writes it.
//
// Reading is strict: comments, "#, fuzzy" flags, msgctxt, msgid, msgstr, strings continued on
// the lines after their keyword, and obsolete "#~" messages (skipped, with the flags written
// before them). As gettext reads them, strings side by side are one text, a keyword or a
// comment may follow a string on its line, and \x takes every hex digit that follows. Plural
// forms, a header that names a charset other than UTF-8, and anything else are refused with the
// line number. A string's escape that gives a zero byte is refused too: no text can hold one.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "exchange/name_list.h"

namespace lexinor {

struct PoHeaderFields {
    std::string projectIdVersion;  // "Lexinor 0.5.0"
    std::string language;          // may be empty
    // "2026-12-21 20:55+0000"; with it the header also has the template's fields
    // (Report-Msgid-Bugs-To, POT-Creation-Date).
    std::string creationDate = {};
};

// The texts are views: the caller keeps them until the file is written.
struct PoOutMessage {
    std::string comment;  // the extracted comment, one line
    std::string_view context;
    std::string_view source;
    std::string_view translation;
    std::string reference = {};  // "#:" file:place, one line; none when empty
};

// The file: the header, then the messages in the order they are added.
class PoWriter {
public:
    // expectedSize: what the file will about take, so that it grows at most once or twice.
    PoWriter(const PoHeaderFields& header, std::size_t expectedSize);
    void Add(const PoOutMessage& message);
    // What was added since the last ClearPending (the header first): the caller writes it as it
    // goes; clearing keeps the room for the next messages.
    [[nodiscard]] std::string_view Pending() const { return out_; }
    void ClearPending() { out_.clear(); }

private:
    std::string out_;
};

// The same names made unique: a name's second and later occurrences get "#2", "#3", ... (the
// next number that no name of the list already is), so a file's k-th entry of a hash always
// gets the same name.
[[nodiscard]] NameList UniqueNames(NameList names);

// gettext refuses a translated message whose source and translation do not both begin, and do
// not both end, with a line feed (or not).
[[nodiscard]] bool PoLineFeedsAgree(std::string_view source, std::string_view translation);

struct PoMessage {
    std::optional<std::string> context;
    std::string id;
    std::string str;
    bool fuzzy = false;
    std::size_t line = 0;  // of its first keyword
};

struct PoReadResult {
    bool ok = true;
    std::size_t errorLine = 0;  // 1-based, when not ok
    std::string error;          // what is wrong there
    bool hasHeader = false;
    std::string header;  // the header's msgstr
};

// Each message (the header and obsolete messages left out) is handed on as soon as it is
// complete; the message passed is reused for the next one. When the result is not ok, forget
// what was handed.
using PoMessageHandler = std::function<void(const PoMessage&)>;

class PoReader;

// The reader over a file that arrives in pieces of any size, so that the file is never held
// whole: a line that runs past a piece's end is kept until its rest arrives, and line numbers
// count across pieces. Add the pieces in order, then Finish for the result. Once the file is
// found wrong, later pieces are skipped unread. The bound on the whole input is the caller's;
// no line is longer than the input.
class PoPieceReader {
public:
    explicit PoPieceReader(PoMessageHandler onMessage);
    PoPieceReader(const PoPieceReader&) = delete;
    PoPieceReader& operator=(const PoPieceReader&) = delete;
    ~PoPieceReader();

    void Add(std::span<const uint8_t> piece);
    // Once, after the last piece.
    [[nodiscard]] PoReadResult Finish();

private:
    static constexpr std::size_t kKeptRoom = std::size_t{1} << 20;
    PoMessageHandler onMessage_;
    std::unique_ptr<PoReader> reader_;
    std::string unfinished_;  // the line that the last piece did not end
};

}  // namespace lexinor
