/*
 * Writes messages as gettext PO text and reads such text back, one message at a time. PoWriter
 * puts the header into its buffer first, then appends each message with its keywords in the order
 * the reader demands. For reading, PoPieceReader joins pieces of any size into whole lines and
 * feeds them to PoReader, a state machine that collects one message and hands it to the callback
 * once something after its msgstr shows that it is complete. The first error stops the reading and
 * is reported at the end, so earlier messages may already have reached the callback by then.
 */
#include "exchange/po_file.h"

#include "exchange/name_index.h"
#include "platform/quoted_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace lexinor {
namespace {

// The control bytes, the backslash and the quote.
constexpr std::array<bool, 256> kNeedsEscape = [] {
    // Bytes from 0x80 up stay false, so the bytes of a UTF-8 character are written as they are.
    std::array<bool, 256> needs{};
    for (int b = 0; b < 0x20; ++b) {
        needs[static_cast<std::size_t>(b)] = true;
    }
    needs[0x7F] = true;
    needs['\\'] = true;
    needs['"'] = true;
    return needs;
}();

// The cast matters where char is signed: a UTF-8 byte such as 0xC3 would otherwise give a negative
// index.
bool NeedsEscape(char c) {
    return kNeedsEscape[static_cast<unsigned char>(c)];
}

// Takes turns between a plain run copied whole and one escaped byte until the text is used up.
// ReadString turns the result back into the same bytes, except for a zero byte, which goes out as
// \000 and is refused on reading.
void AppendEscaped(std::string& out, std::string_view text) {
    static constexpr char kOctal[] = "01234567";
    while (!text.empty()) {
        // Plain runs in one piece: most texts have nothing to escape.
        const auto plain = std::find_if(text.begin(), text.end(), NeedsEscape);
        out.append(text.begin(), plain);
        text.remove_prefix(static_cast<std::size_t>(plain - text.begin()));
        if (text.empty()) {
            break;
        }
        const char c = text.front();
        text.remove_prefix(1);
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\a':
                out += "\\a";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\v':
                out += "\\v";
                break;
            default: {
                // Three octal digits even for small values, because the reader takes up to three:
                // 0x1B followed by the character 1 is written \0331 and reads back as those two
                // bytes. The shorter \33 would draw the 1 in and give \331.
                const auto b = static_cast<unsigned char>(c);
                out += '\\';
                out += kOctal[b >> 6];
                out += kOctal[(b >> 3) & 7];
                out += kOctal[b & 7];
            }
        }
    }
}

// keyword "text", or keyword "" and one line per line of the text when it holds a line feed
// before its end.
void AppendKeyword(std::string& out, std::string_view keyword, std::string_view text) {
    out += keyword;
    const std::size_t lf = text.find('\n');
    // An empty text has no line feed and takes this branch too, which gives the keyword and ""
    // alone.
    if (lf == std::string_view::npos || lf + 1 == text.size()) {
        out += " \"";
        AppendEscaped(out, text);
        out += "\"\n";
        return;
    }
    out += " \"\"\n";
    while (!text.empty()) {
        // Without a line feed left, find gives npos and the minimum falls back to the last
        // character, so cut is at least 1 and stays within the text: "a\nbc" is cut at 2 into
        // "a\n", and the rest "bc" again at 2.
        const std::size_t cut = std::min(text.find('\n'), text.size() - 1) + 1;
        out += '"';
        AppendEscaped(out, text.substr(0, cut));
        out += "\"\n";
        text.remove_prefix(cut);
    }
}

}  // namespace

PoWriter::PoWriter(const PoHeaderFields& header, std::size_t expectedSize) {
    // Room for the header, the texts and an eighth more for what escapes and keywords add. It is
    // only an estimate that spares regrowing; a longer file still fits.
    out_.reserve(400 + expectedSize + expectedSize / 8);
    std::string fields = "Project-Id-Version: " + header.projectIdVersion + "\n";
    // Two header lines depend on the date: without one, Report-Msgid-Bugs-To is left out as well.
    if (!header.creationDate.empty()) {
        fields += "Report-Msgid-Bugs-To: \nPOT-Creation-Date: " + header.creationDate + "\n";
    }
    fields +=
        "PO-Revision-Date: YEAR-MO-DA HO:MI+ZONE\n"
        "Last-Translator: FULL NAME <EMAIL@ADDRESS>\n"
        "Language-Team: LANGUAGE <LL@li.org>\n"
        "Language: " +
        header.language +
        "\nMIME-Version: 1.0\n"
        "Content-Type: text/plain; charset=UTF-8\n"
        "Content-Transfer-Encoding: 8bit\n";
    // An empty msgid without msgctxt is what marks the header; PoReader::Finish recognises it by
    // just that and then checks the charset named in these fields.
    AppendKeyword(out_, "msgid", "");
    AppendKeyword(out_, "msgstr", fields);
}

// Converts nothing: the header declares UTF-8, so the texts must arrive in it. The blank line put
// in front sets the message apart from the one before.
void PoWriter::Add(const PoOutMessage& m) {
    out_ += "\n#. ";
    // A comment ends at its line's end.
    out_.append(m.comment, 0, m.comment.find('\n'));
    out_ += '\n';
    if (!m.reference.empty()) {
        out_ += "#: ";
        out_.append(m.reference, 0, m.reference.find('\n'));
        out_ += '\n';
    }
    // The msgctxt is written even when it is empty; otherwise a message with an empty msgid would
    // read back as a second header. The order is fixed too, as the reader refuses a msgctxt after
    // a msgid and a msgstr before it.
    AppendKeyword(out_, "msgctxt", m.context);
    AppendKeyword(out_, "msgid", m.source);
    AppendKeyword(out_, "msgstr", m.translation);
}

// Keeps the first occurrence of each name and numbers the later ones, passing over numbers that a
// given name already uses. For a, a, a#2, a the second entry finds a#2 taken and becomes a#3, and
// the fourth becomes a#4. The order and the number of names stay the same.
NameList UniqueNames(NameList names) {
    std::vector<uint32_t> firstOf;
    NameIndex given(names);
    given.InsertAll(firstOf);
    bool repeated = false;
    for (std::size_t i = 0; i < names.size() && !repeated; ++i) {
        // firstOf[i] is the position of the first name equal to names[i], so an entry that does
        // not point at itself is a repeat.
        repeated = firstOf[i] != i;
    }
    if (!repeated) {
        return names;
    }
    // Per repeated name, where the search for its next number goes on (so that many repeats
    // stay linear). Only numbered names can meet each other; a given name is never chosen.
    // The new names are put in place only at the end, while the index still reads the old ones.
    std::unordered_map<std::size_t, std::size_t> nextNumber;
    std::unordered_set<std::string> numbered;
    std::vector<std::pair<std::size_t, std::string>> renamed;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (firstOf[i] == i) {
            continue;
        }
        // The count starts at 2 because the first occurrence stands for number 1. k refers into
        // the map, so the k++ below is remembered for the next repeat of the same name.
        std::size_t& k = nextNumber.try_emplace(firstOf[i], 2).first->second;
        std::string candidate;
        do {
            candidate = std::string(names[i]) + "#" + std::to_string(k++);
        } while (given.Find(candidate) != kNoName || numbered.count(candidate) != 0);
        numbered.insert(candidate);
        renamed.emplace_back(i, std::move(candidate));
    }
    names.Rename(renamed);
    return names;
}

// Compares only whether each end has a line feed, not how many: "a\n" and "b" disagree, "a\n\n"
// and "b\n" agree. An empty text on either side agrees with everything, since an empty msgstr
// means not translated yet.
bool PoLineFeedsAgree(std::string_view source, std::string_view translation) {
    if (translation.empty() || source.empty()) {
        return true;
    }
    return (source.front() == '\n') == (translation.front() == '\n') &&
           (source.back() == '\n') == (translation.back() == '\n');
}

namespace {

// The bytes that end a plain run inside a quoted string.
constexpr std::array<bool, 256> kStringSpecial = [] {
    // NextSpecial tests for the same three bytes eight at a time. A byte added here alone would be
    // passed over there, so the two must change together.
    std::array<bool, 256> special{};
    special['"'] = true;
    special['\\'] = true;
    special['\0'] = true;
    return special;
}();

// A keyword compared in one piece, without a call.
template <std::size_t N>
bool Is(std::string_view word, const char (&keyword)[N]) {
    // N counts the literal's closing zero, hence N - 1. The size is compared first, so memcmp
    // never reads past the word.
    return word.size() == N - 1 && std::memcmp(word.data(), keyword, N - 1) == 0;
}

// Where the next quote, backslash or zero byte is from i on (s.size() when none), looked for
// eight bytes at a time.
std::size_t NextSpecial(std::string_view s, std::size_t i) {
    constexpr uint64_t kOnes = 0x0101010101010101u;
    constexpr uint64_t kHighs = 0x8080808080808080u;
    // Subtracting 1 from every byte sets the top bit of a zero byte, and ~v discards bytes whose
    // top bit was set already. A borrow can also mark the byte above a zero one, so the result
    // tells whether there is a zero byte but not where.
    const auto hasZeroByte = [](uint64_t v) { return ((v - kOnes) & ~v & kHighs) != 0; };
    for (; i + 8 <= s.size(); i += 8) {
        uint64_t word = 0;
        std::memcpy(&word, s.data() + i, 8);
        // The exclusive or turns a byte equal to the wanted character into zero, so the same test
        // finds quotes and backslashes.
        if (hasZeroByte(word) || hasZeroByte(word ^ (kOnes * '"')) ||
            hasZeroByte(word ^ (kOnes * '\\'))) {
            break;
        }
    }
    // Finds the exact place within the eight bytes that stopped the loop above, and covers the
    // last few bytes that do not fill a word.
    while (i < s.size() && !kStringSpecial[static_cast<uint8_t>(s[i])]) {
        ++i;
    }
    return i;
}

}  // namespace

// Reads PO text line by line. state_ holds how far the current message has come and field_ which
// of its texts the next string extends. A message is handed on only by Finish, which a blank line,
// a comment, the keyword that begins the next message or the end of the text brings about.
class PoReader {
public:
    // Only a reference is kept, so the handler must outlive the reader.
    explicit PoReader(const PoMessageHandler& onMessage) : onMessage_(onMessage) {}

    [[nodiscard]] bool Ok() const { return result_.ok; }

    // Reads every line that a line feed ends; gives where the unfinished rest begins.
    std::size_t ReadLines(std::string_view text) {
        std::size_t pos = 0;
        while (result_.ok) {
            const std::size_t end = text.find('\n', pos);
            if (end == std::string_view::npos) {
                break;
            }
            ReadRawLine(text.substr(pos, end - pos));
            pos = end + 1;
        }
        // For "a\nb\nc" this is 4, where "c" begins. After an error it is just past the refused
        // line, and the caller keeps no rest.
        return pos;
    }

    // One line without its line feed.
    void ReadRawLine(std::string_view line) {
        // Removed before the line is judged, so that an empty line with a Windows line end still
        // counts as blank.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // Counted before the line is read, so errors name lines from 1 on.
        ++lineNumber_;
        ReadLine(line);
    }

    // After the last line.
    PoReadResult End() {
        if (result_.ok) {
            // The text ran out before the msgstr; the error names the line where the message
            // began. In the other states the last message may still be waiting, since nothing
            // after it has closed it.
            if (state_ == State::Context || state_ == State::Id) {
                Fail(current_.line, "the message has no msgstr");
            } else {
                Finish();
            }
        }
        // Asked again because Finish itself can fail, on the header. A failed result carries no
        // header, even if one was read.
        if (!result_.ok) {
            result_.header.clear();
            result_.hasHeader = false;
        }
        return std::move(result_);
    }

private:
    // Context, Id and Str name the last keyword read. Only Str makes a message complete; Between
    // means that none is open.
    enum class State { Between, Context, Id, Str };
    enum class Field { None, Context, Id, Str };

    // Keeps the first error only, so callers may go on to a later check without overwriting the
    // cause.
    void Fail(std::size_t line, std::string error) {
        if (result_.ok) {
            result_.ok = false;
            result_.errorLine = line;
            result_.error = std::move(error);
        }
    }

    static std::string_view TrimLeft(std::string_view s) {
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
            s.remove_prefix(1);
        }
        return s;
    }

    void ReadLine(std::string_view line) {
        std::string_view body = TrimLeft(line);
        if (body.empty()) {
            EndOfMessageAllowed("a blank line");
            return;
        }
        if (body.front() == '#') {
            ReadComment(body);
            return;
        }
        if (body.front() == '"') {
            // Finish clears field_, so a string cannot continue a text across a blank line or a
            // comment.
            if (field_ == Field::None) {
                Fail(lineNumber_, "a string that belongs to no keyword");
                return;
            }
        } else {
            const std::size_t quote = ReadKeyword(
                body, "unexpected text: a line must start with a keyword, a string or #");
            if (quote == std::string_view::npos) {
                return;
            }
            body.remove_prefix(quote);
        }
        ReadItems(body);
    }

    // The field of the keyword that s begins with (Field::None when it is none of the three)
    // and where the word ends. The three are told apart by their fourth letter, without a scan.
    static std::pair<Field, std::size_t> KeywordAt(std::string_view s) {
        const auto endsAt = [s](std::size_t n) {
            return s.size() == n || s[n] == ' ' || s[n] == '\t' || s[n] == '"';
        };
        // endsAt keeps longer words out: in msgid_plural an underscore follows the fifth letter,
        // so the word falls through to the scan below and comes back as Field::None with length
        // 12, which lets ReadKeyword name it in its error.
        if (s.size() >= 5 && s[0] == 'm' && s[1] == 's' && s[2] == 'g') {
            if (s[3] == 'i' && s[4] == 'd' && endsAt(5)) {
                return {Field::Id, 5};
            }
            if (s.size() >= 6 && s[3] == 's' && s[4] == 't' && s[5] == 'r' && endsAt(6)) {
                return {Field::Str, 6};
            }
            if (s.size() >= 7 && s.substr(3, 4) == "ctxt" && endsAt(7)) {
                return {Field::Context, 7};
            }
        }
        std::size_t wordEnd = 0;
        while (wordEnd < s.size() && s[wordEnd] != ' ' && s[wordEnd] != '\t' && s[wordEnd] != '"') {
            ++wordEnd;
        }
        return {Field::None, wordEnd};
    }

    // The keyword that s begins with, which begins its field; gives where the string that must
    // follow it begins, or npos (with the error, notKeyword when it is none).
    std::size_t ReadKeyword(std::string_view s, const char* notKeyword) {
        constexpr std::size_t kFailed = std::string_view::npos;
        const auto [field, wordEnd] = KeywordAt(s);
        if (field == Field::None) {
            const std::string_view word = s.substr(0, wordEnd);
            Fail(lineNumber_, Is(word, "msgid_plural") || word.starts_with("msgstr[")
                                  ? "plural forms are not supported"
                                  : notKeyword);
            return kFailed;
        }
        // Begin comes before the search for the quote: it checks the order of keywords, hands on
        // the message before and sets the field that the string will go to.
        if (!Begin(field)) {
            return kFailed;
        }
        std::size_t quote = wordEnd;
        while (quote < s.size() && (s[quote] == ' ' || s[quote] == '\t')) {
            ++quote;
        }
        if (quote == s.size() || s[quote] != '"') {
            Fail(lineNumber_, "a quoted string must follow");
            return kFailed;
        }
        return quote;
    }

    // From a string on, keywords and strings follow each other on a line as gettext reads
    // them: strings side by side are one text, a keyword may follow a string, and a # after
    // them starts a comment.
    void ReadItems(std::string_view s) {
        // s begins with a quote on each round. FieldText is asked anew each time because a keyword
        // may have changed the field: in msgid "a" "b" msgstr "c" the first two strings join to ab
        // in the msgid and the third goes to the msgstr.
        for (;;) {
            const std::size_t end = ReadString(s, FieldText());
            if (end == std::string_view::npos) {
                return;
            }
            s = TrimLeft(s.substr(end));
            if (s.empty()) {
                return;
            }
            if (s.front() == '#') {
                ReadComment(s);
                return;
            }
            if (s.front() != '"') {
                const std::size_t quote = ReadKeyword(s, "text after the closing quote");
                if (quote == std::string_view::npos) {
                    return;
                }
                s.remove_prefix(quote);
            }
        }
    }

    void ReadComment(std::string_view comment) {
        if (!EndOfMessageAllowed("a comment")) {
            return;
        }
        // A flag waits in pendingFuzzy_ for the next Start. The message that this comment closes
        // took its own flag when it began, so it is not touched.
        if (comment.size() > 1 && comment[1] == ',') {
            ReadFlags(comment.substr(2));
        } else if (comment.size() > 1 && comment[1] == '~') {
            // An obsolete message is skipped, but the flags before it are its own.
            const std::string_view rest = TrimLeft(comment.substr(2));
            const Field field = KeywordAt(rest).first;
            // These two keywords can begin an obsolete message. Without the reset, its fuzzy flag
            // would pass to the next live one.
            if (field == Field::Context || field == Field::Id) {
                pendingFuzzy_ = false;
            }
        }
        // Everything else is a comment for us.
    }

    // A blank line or a comment ends a complete message; inside an incomplete one it is an error.
    bool EndOfMessageAllowed(const char* what) {
        if (state_ == State::Context || state_ == State::Id) {
            Fail(lineNumber_, std::string(what) + " inside a message, before its msgstr");
            return false;
        }
        // With no message open this only clears field_, so several blank lines or comments in a
        // row do no harm.
        Finish();
        return true;
    }

    void ReadFlags(std::string_view flags) {
        while (!flags.empty()) {
            // For " fuzzy, c-format" the comma is at 6, the trimmed flag is fuzzy and 7 characters
            // go. The last flag has no comma, so both minimums stop at the end of the text.
            const std::size_t comma = std::min(flags.find(','), flags.size());
            std::string_view flag = TrimLeft(flags.substr(0, comma));
            while (!flag.empty() && (flag.back() == ' ' || flag.back() == '\t')) {
                flag.remove_suffix(1);
            }
            if (flag == "fuzzy") {
                pendingFuzzy_ = true;
            }
            flags.remove_prefix(std::min(comma + 1, flags.size()));
        }
    }

    // Moves the state machine on for one keyword, or fails when it is out of order. msgctxt is
    // optional, so both it and a msgid without one can begin a message, and each first finishes
    // the message before.
    bool Begin(Field field) {
        switch (field) {
            case Field::Context:
                if (state_ == State::Context || state_ == State::Id) {
                    Fail(lineNumber_, "msgctxt inside a message");
                    return false;
                }
                Finish();
                Start();
                // Present though still empty, so that msgctxt "" differs from no msgctxt; Finish
                // relies on this to tell the header.
                current_.context.emplace();
                state_ = State::Context;
                break;
            case Field::Id:
                if (state_ == State::Id) {
                    Fail(lineNumber_, "a second msgid before the msgstr");
                    return false;
                }
                // After a msgctxt the message has already begun, and Start would drop its context.
                if (state_ != State::Context) {
                    Finish();
                    Start();
                }
                state_ = State::Id;
                break;
            case Field::Str:
                // This also refuses a second msgstr for the same message, because the first has
                // moved the state on to Str.
                if (state_ != State::Id) {
                    Fail(lineNumber_, "msgstr without its msgid");
                    return false;
                }
                state_ = State::Str;
                break;
            case Field::None:
                break;
        }
        field_ = field;
        return true;
    }

    void Start() {
        // The strings keep their room for the next message when messages are handed on.
        current_.context.reset();
        // clear also gives str a known value again after Finish has moved the header out of it.
        current_.id.clear();
        current_.str.clear();
        // The line of the message's first keyword, msgctxt or msgid, which later errors about the
        // message name.
        current_.line = lineNumber_;
        current_.fuzzy = pendingFuzzy_;
        pendingFuzzy_ = false;
    }

    // Closes the open message, if there is a complete one. The header is checked and kept in the
    // result, whereas any other message goes to the handler.
    void Finish() {
        field_ = Field::None;
        if (state_ != State::Str) {
            return;
        }
        // Set before anything else can happen, so that another call to Finish does not hand the
        // message on twice.
        state_ = State::Between;
        if (!current_.context && current_.id.empty()) {
            if (result_.hasHeader) {
                Fail(current_.line, "a second header (a message without msgctxt and msgid)");
                return;
            }
            const std::string charset = CharsetOf(current_.str);
            // A header that names no charset is accepted and read as UTF-8; any other named
            // charset refuses the file.
            if (!charset.empty() && !IsUtf8Name(charset)) {
                Fail(current_.line, "the file's charset is " + common::Quoted(charset) + "; only UTF-8 is read");
                return;
            }
            result_.hasHeader = true;
            result_.header = std::move(current_.str);
            return;
        }
        // current_ is used again for the next message, so nothing the handler keeps may point into
        // it.
        onMessage_(current_);
    }

    // Call it only while field_ names a field: ReadLine refuses a string without one, and Begin
    // has filled the optional context before Field::Context is set.
    std::string& FieldText() {
        switch (field_) {
            case Field::Context:
                return *current_.context;
            case Field::Id:
                return current_.id;
            default:
                return current_.str;
        }
    }

    // Searches a lower-case copy but cuts the value from the header as written; the positions
    // match because the change is byte for byte. From "Content-Type: text/plain; charset=UTF-8\n"
    // it gives UTF-8, and without such a field an empty string.
    static std::string CharsetOf(const std::string& header) {
        const std::string_view key = "charset=";
        std::size_t at = 0;
        std::string lower(header);
        std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
            return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        });
        const std::size_t type = lower.find("content-type:");
        if (type == std::string::npos || (at = lower.find(key, type)) == std::string::npos) {
            return {};
        }
        at += key.size();
        std::size_t end = at;
        while (end < header.size() && header[end] != '\n' && header[end] != ';' &&
               header[end] != ' ') {
            ++end;
        }
        return header.substr(at, end - at);
    }

    static bool IsUtf8Name(std::string name) {
        std::transform(name.begin(), name.end(), name.begin(), [](char c) {
            return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        });
        return name == "utf-8" || name == "utf8";
    }

    // Appends the quoted string that s begins with; gives where it ends after its closing
    // quote, or npos (with the error) when what out holds no longer matters.
    std::size_t ReadString(std::string_view s, std::string& out) {
        constexpr std::size_t kFailed = std::string_view::npos;
        // Skips the opening quote, which the caller has made sure of.
        std::size_t i = 1;
        for (;;) {
            if (i >= s.size()) {
                Fail(lineNumber_, "the string has no closing quote");
                return kFailed;
            }
            // Plain runs in one piece.
            const std::size_t special = NextSpecial(s, i);
            out.append(s.substr(i, special - i));
            i = special;
            if (i >= s.size()) {
                // Back to the top of the loop, where the missing closing quote is reported.
                continue;
            }
            const char c = s[i++];
            if (c == '"') {
                break;
            }
            if (c == '\0') {
                Fail(lineNumber_, "a zero byte, which no text can hold");
                return kFailed;
            }
            if (i >= s.size()) {
                Fail(lineNumber_, "the string has no closing quote");
                return kFailed;
            }
            const char e = s[i++];
            // Stays negative when no case below knows the letter, which is how an unknown escape
            // is told from a byte value.
            int value = -1;
            switch (e) {
                case 'n':
                    value = '\n';
                    break;
                case 't':
                    value = '\t';
                    break;
                case 'r':
                    value = '\r';
                    break;
                case 'a':
                    value = '\a';
                    break;
                case 'b':
                    value = '\b';
                    break;
                case 'f':
                    value = '\f';
                    break;
                case 'v':
                    value = '\v';
                    break;
                case '\\':
                    value = '\\';
                    break;
                case '"':
                    value = '"';
                    break;
                case '\'':
                    value = '\'';
                    break;
                case '?':
                    value = '?';
                    break;
                case 'x': {
                    // As in C, every hex digit that follows belongs to the escape; the byte is
                    // what the last two give.
                    value = 0;
                    int digits = 0;
                    while (i < s.size() && std::isxdigit(static_cast<unsigned char>(s[i]))) {
                        const char h =
                            static_cast<char>(std::tolower(static_cast<unsigned char>(s[i++])));
                        // The mask keeps the low byte at each step, so a long run of digits cannot
                        // overflow: \x1234 goes through 0x01, 0x12 and 0x23 to 0x34.
                        value = (value * 16 + (h <= '9' ? h - '0' : h - 'a' + 10)) & 0xFF;
                        ++digits;
                    }
                    if (digits == 0) {
                        Fail(lineNumber_, "\\x without hexadecimal digits");
                        return kFailed;
                    }
                    break;
                }
                default:
                    if (e >= '0' && e <= '7') {
                        value = e - '0';
                        for (int digits = 1;
                             digits < 3 && i < s.size() && s[i] >= '0' && s[i] <= '7'; ++digits) {
                            value = value * 8 + (s[i++] - '0');
                        }
                        // Three octal digits reach 511, more than a byte: \377 is 255 and passes,
                        // \400 is 256 and is refused.
                        if (value > 0xFF) {
                            Fail(lineNumber_, "an octal escape beyond \\377");
                            return kFailed;
                        }
                    }
            }
            if (value < 0) {
                Fail(lineNumber_, std::string("an unknown escape \\") + e);
                return kFailed;
            }
            // Catches every spelling of zero, such as \0, \000 and \x00, and also \x100, whose low
            // byte is zero.
            if (value == 0) {
                Fail(lineNumber_, "an escape that gives a zero byte, which no text can hold");
                return kFailed;
            }
            out += static_cast<char>(value);
        }
        return i;
    }

    const PoMessageHandler& onMessage_;
    std::size_t lineNumber_ = 0;
    State state_ = State::Between;
    Field field_ = Field::None;
    // Set by a "#, fuzzy" comment and taken over by the next message to begin.
    bool pendingFuzzy_ = false;
    PoMessage current_;
    PoReadResult result_;
};

// The reader is given the member, not the parameter that was moved from, and refers to it for as
// long as it lives.
PoPieceReader::PoPieceReader(PoMessageHandler onMessage)
    : onMessage_(std::move(onMessage)), reader_(std::make_unique<PoReader>(onMessage_)) {}

// Defined here, where PoReader is complete and can be destroyed.
PoPieceReader::~PoPieceReader() = default;

// Between calls unfinished_ holds the start of a line whose line feed has not come yet. With the
// pieces msgid "a and b"\nmsg, the second call completes and reads the line msgid "ab", then keeps
// msg. Whole lines inside a piece are read in place, without a copy.
void PoPieceReader::Add(std::span<const uint8_t> piece) {
    std::string_view text(reinterpret_cast<const char*>(piece.data()), piece.size());
    if (!reader_->Ok()) {
        return;
    }
    if (!unfinished_.empty()) {
        const std::size_t lf = text.find('\n');
        if (lf == std::string_view::npos) {
            unfinished_.append(text);
            return;
        }
        unfinished_.append(text.substr(0, lf));
        // The line is whole now, so a carriage return that came at the end of an earlier piece is
        // still removed.
        reader_->ReadRawLine(unfinished_);
        text.remove_prefix(lf + 1);
        // A line far longer than a piece leaves no such room behind.
        if (unfinished_.capacity() > kKeptRoom) {
            // clear alone would keep the memory; swapping with an empty string gives it up.
            std::string().swap(unfinished_);
        }
        unfinished_.clear();
    }
    const std::size_t rest = reader_->ReadLines(text);
    if (reader_->Ok()) {
        // The rest is copied because the piece belongs to the caller and may be gone by the next
        // call.
        unfinished_.assign(text.substr(rest));
    }
}

// Call it once, after the last piece. A last line without a line feed is read here; when nothing
// is left over, no line is read, as an empty one would count as a blank line and be numbered.
PoReadResult PoPieceReader::Finish() {
    if (reader_->Ok() && !unfinished_.empty()) {
        reader_->ReadRawLine(unfinished_);
    }
    std::string().swap(unfinished_);
    return reader_->End();
}

}  // namespace lexinor
