/*
 * Checks PO files in both directions, writing them and reading them back, and the import and
 * export of a table through them. Read and MessagesOf build the inputs, and tables of cases pair a
 * text with the messages, or the error and line, it must give. The same inputs also go through the
 * piecewise readers, whose results must equal those of the whole file. Further tests cover unique
 * names with a bound on their bytes and which row is reported when a text does not fit the code
 * page. Where the platform is not Windows and GNU gettext is installed, its own tools check the
 * written file as well.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "exchange/po_exchange.h"
#include "exchange/po_file.h"
#include "tests/support/po_in_memory.h"
#include "tests/support/table_entry_list.h"
#include "tests/unit/test_files.h"

namespace lexinor {
namespace {

using test::BuildPoExport;
using test::PlanPoImport;
using test::PoFileRead;
using test::ReadPoFile;
using test::WritePoFile;

// Takes the length from the string, so zero bytes inside the text reach the reader instead of
// ending it. Callers often pass a temporary that is gone when they look at the result, so a
// PoFileRead must hold its own strings and never point into the text.
PoFileRead Read(const std::string& text) {
    return ReadPoFile(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// Every byte but zero, and the corners of the PO form: quotes, backslashes, line feeds first,
// last and doubled, CR, TAB, control bytes and text that looks like an escape.
const std::vector<std::string> kAwkwardTexts = {
    "",
    "plain",
    "say \"hi\"",
    "C:\\game\\save",
    "\\n is not a line feed",
    "tab\there",
    "cr\rhere",
    "two\nlines",
    "\nleading",
    "trailing\n",
    "\n",
    "a\n\n\nb\n",
    "\r\n",
    std::string("\x01\x02\x1b\x7f", 4),
    "\a\b\f\v",
    "Zażółć gęślą jaźń",
    "#. not a comment\nmsgid \"no\"",
};

// Each text as source and translation, with a context that needs escaping; the contexts live
// in storage.
std::vector<PoOutMessage> MessagesOf(const std::vector<std::string>& texts,
                                     std::vector<std::string>& storage) {
    // The contexts are finished before the first message is made. A push_back may reallocate
    // storage and move its strings, so a view taken from a half-filled vector could be left
    // dangling. The caller must likewise keep storage alive and unchanged while the messages are
    // in use.
    storage.clear();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        storage.push_back("ctx \"" + std::to_string(i) + "\"\n");
    }
    std::vector<PoOutMessage> out;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        out.push_back({"ID " + std::to_string(i + 1), storage[i], texts[i], texts[i]});
    }
    return out;
}

// Adds one text holding the bytes 1 to 255 to the awkward ones. Zero is left out because the
// reader refuses it, as the tests of refused files show. The counter is an int, since an 8-bit one
// could never reach 256 and end the loop.
TEST(PoFile, EveryTextReadsBackAsItWasWritten) {
    std::string all;
    for (int b = 1; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    std::vector<std::string> texts = kAwkwardTexts;
    texts.push_back(all);
    std::vector<std::string> contexts;
    const std::string po = WritePoFile({"Lexinor 1.2.3", "pl"}, MessagesOf(texts, contexts));
    const PoFileRead read = Read(po);
    ASSERT_TRUE(read.ok) << read.errorLine << ": " << read.error << "\n" << po;
    // The first text is empty, so its msgid is empty like the header's. Its context is what makes
    // it an ordinary message: the count equals the texts, and the header is found in its own
    // field.
    ASSERT_EQ(read.messages.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(read.messages[i].str, texts[i]) << i;
        EXPECT_EQ(read.messages[i].id, texts[i]) << i;
        EXPECT_EQ(read.messages[i].context, "ctx \"" + std::to_string(i) + "\"\n");
        EXPECT_FALSE(read.messages[i].fuzzy);
    }
    EXPECT_TRUE(read.hasHeader);
    EXPECT_NE(read.header.find("Project-Id-Version: Lexinor 1.2.3\n"), std::string::npos);
    EXPECT_NE(read.header.find("Language: pl\n"), std::string::npos);
    EXPECT_NE(read.header.find("charset=UTF-8"), std::string::npos);
}

// Compares the end of the file with the two messages byte for byte, and its start with the first
// header lines, leaving the other header fields open. A text with an inner line feed starts with
// an empty string and then takes one quoted line per text line, so "one\ntwo" becomes "", "one\n"
// and "two". The missing translation is still written, as an empty msgstr.
TEST(PoFile, WritesOneMessagePerEntryInTheFormGettextWrites) {
    const std::vector<PoOutMessage> messages = {{"ID 1", "1a2b", "Start", "Startuj"},
                                                {"ID 2", "ff#2", "one\ntwo \"2\"", ""}};
    const std::string po = WritePoFile({"Lexinor 1.2.3", ""}, messages);
    const std::string tail =
        "\n#. ID 1\nmsgctxt \"1a2b\"\nmsgid \"Start\"\nmsgstr \"Startuj\"\n"
        "\n#. ID 2\nmsgctxt \"ff#2\"\nmsgid \"\"\n\"one\\n\"\n\"two \\\"2\\\"\"\nmsgstr \"\"\n";
    // Must hold before the subtraction below: the sizes are unsigned, so a file shorter than the
    // tail would wrap round and make substr throw.
    ASSERT_GE(po.size(), tail.size());
    EXPECT_EQ(po.substr(po.size() - tail.size()), tail);
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the file begins with these lines.
    EXPECT_EQ(po.rfind("msgid \"\"\nmsgstr \"\"\n\"Project-Id-Version: Lexinor 1.2.3\\n\"\n", 0),
              0u);
}

// One file mixes the features: comments, a fuzzy header, previous msgids, wrapped strings, an
// obsolete message and a last line without a line feed. Three messages remain, because the header
// is kept apart and the obsolete message is dropped.
TEST(PoFile, ReadsWhatGettextWrites) {
    const PoFileRead read = Read(
        "# translator's comment\r\n"
        "#, fuzzy\n"
        "msgid \"\"\n"
        "msgstr \"\"\n"
        "\"Content-Type: text/plain; charset=utf-8\\n\"\n"
        "\n"
        "#. ID 1\n"
        "#: somewhere:12\n"
        "#, fuzzy, c-format\n"
        "#| msgctxt \"old\"\n"
        "#| msgid \"previous\"\n"
        "msgctxt \"a\"\n"
        "msgid \"\"\n"
        "\"wrapped \"\n"
        "\"line\\n\"\n"
        "msgstr \"\\x41\\101\\t\\'\\?\" \t\n"
        "msgctxt \"b\"\n"
        "msgid \"x\"\n"
        "msgstr \"\"\n"
        "   \"indented \\\"continuation\\\"\"\n"
        "\n"
        "#~ msgctxt \"gone\"\n"
        "#~ msgid \"old\"\n"
        "#~ msgstr \"stare\"\n"
        "msgid \"no context\"\n"
        "msgstr \"raw\x01\xc5\x82 bytes\"");
    ASSERT_TRUE(read.ok) << read.errorLine << ": " << read.error;
    ASSERT_EQ(read.messages.size(), 3u);
    EXPECT_EQ(read.messages[0].context, "a");
    EXPECT_EQ(read.messages[0].id, "wrapped line\n");
    // The escapes \x41 and \101 are hexadecimal and octal for the same byte, 65, hence the two
    // letters A. The blanks after the closing quote are ignored.
    EXPECT_EQ(read.messages[0].str, "AA\t'?");
    EXPECT_TRUE(read.messages[0].fuzzy);
    EXPECT_EQ(read.messages[0].line, 12u);
    EXPECT_EQ(read.messages[1].str, "indented \"continuation\"");
    // The fuzzy flag belongs to the message that follows it and ends there, although no blank line
    // parts these two messages.
    EXPECT_FALSE(read.messages[1].fuzzy);
    EXPECT_FALSE(read.messages[2].context.has_value());
    EXPECT_EQ(read.messages[2].str, "raw\x01\xc5\x82 bytes");
    EXPECT_EQ(read.messages[2].line, 25u);
}

// Where gettext's reading is easy to get wrong: flags before an obsolete message, hex escapes
// that run on, and strings, keywords and comments that share a line.
TEST(PoFile, ReadsAsGettextReads) {
    // A context of nullopt means that the message has no msgctxt at all, which is not the same as
    // an empty one.
    struct Expected {
        std::optional<std::string> context;
        std::string id;
        std::string str;
        bool fuzzy = false;
    };
    // An obsolete message uses up the flags before it, while blank lines and other comments leave
    // them waiting for the next message. A hexadecimal escape takes every hex digit that follows
    // and keeps the low byte: \x41BC gives 0xBC and \x141 gives 0x41, the letter A. A closing
    // quote ends the escape, so "\x41" "BC" gives ABC. A flag comment after a msgstr on the same
    // line belongs to the next message.
    const struct {
        const char* text;
        std::vector<Expected> messages;
    } cases[] = {
        {"#, fuzzy\n#~ msgid \"old\"\n#~ msgstr \"x\"\n\nmsgid \"a\"\nmsgstr \"b\"\n",
         {{std::nullopt, "a", "b", false}}},
        {"#, fuzzy\n#~ msgctxt \"c\"\n#~ msgid \"old\"\n#~ msgstr \"x\"\nmsgid \"a\"\nmsgstr \"b\"",
         {{std::nullopt, "a", "b", false}}},
        {"#~ msgid \"old\"\n#~ msgstr \"x\"\n#, fuzzy\nmsgid \"a\"\nmsgstr \"b\"",
         {{std::nullopt, "a", "b", true}}},
        {"#, fuzzy\n#: a.c:1\n\n#| msgid \"previous\"\nmsgid \"a\"\nmsgstr \"b\"\n\nmsgid "
         "\"c\"\nmsgstr \"d\"",
         {{std::nullopt, "a", "b", true}, {std::nullopt, "c", "d", false}}},
        {"msgid \"a\"\nmsgstr \"\\x41BC|\\x141|\\x4142434445|\\x0041|\\x20AC|\\xc5\\x82\"",
         {{std::nullopt, "a", "\xBC|A|E|A|\xAC|\xC5\x82", false}}},
        {"msgid \"a\"\nmsgstr \"\\x41\" \"BC\"", {{std::nullopt, "a", "ABC", false}}},
        {"msgctxt \"c\" \"d\"\nmsgid \"a\"\"b\"\nmsgstr \"Lo\" \"s\"\n\"x\" \t\"y\"\r\n",
         {{"cd", "ab", "Losxy", false}}},
        {"msgctxt \"c\" msgid \"a\" msgstr \"b\"\nmsgid\"d\"msgstr\"e\"",
         {{"c", "a", "b", false}, {std::nullopt, "d", "e", false}}},
        {"msgid \"a\"\nmsgstr \"b\" # note\nmsgid \"c\"\nmsgstr \"d\" #, fuzzy\nmsgid "
         "\"e\"\nmsgstr \"f\"",
         {{std::nullopt, "a", "b", false},
          {std::nullopt, "c", "d", false},
          {std::nullopt, "e", "f", true}}},
    };
    for (const auto& c : cases) {
        const PoFileRead read = Read(c.text);
        ASSERT_TRUE(read.ok) << c.text << "\n" << read.errorLine << ": " << read.error;
        // The sizes must agree before the loop, which indexes both lists by the same number;
        // without the assertion a missing message would be read past the end.
        ASSERT_EQ(read.messages.size(), c.messages.size()) << c.text;
        for (std::size_t i = 0; i < c.messages.size(); ++i) {
            EXPECT_EQ(read.messages[i].context, c.messages[i].context) << c.text;
            EXPECT_EQ(read.messages[i].id, c.messages[i].id) << c.text;
            EXPECT_EQ(read.messages[i].str, c.messages[i].str) << c.text;
            EXPECT_EQ(read.messages[i].fuzzy, c.messages[i].fuzzy) << c.text << " #" << i;
        }
    }
}

// The expected text is only a part of the error, so the wording around it may change, but the line
// must match exactly. A message that ends too soon is reported on its last line, and a wrong
// charset on the line where the header starts, not on its msgstr.
TEST(PoFile, RefusesWhatItCannotReadWithTheLineNumber) {
    using namespace std::string_view_literals;
    // The text is a string_view so that one case can hold a real zero byte; a plain literal would
    // be cut there. Octal and hexadecimal differ when too large: \400 is 256 and is refused as
    // beyond a byte, while \x100 is cut to its low byte, 0, and refused as a zero byte.
    const struct {
        std::string_view text;
        std::size_t line;
        const char* why;
    } cases[] = {
        {"msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"x\"\n", 2, "plural forms"},
        {"msgid \"a\"\nmsgstr[0] \"x\"\n", 2, "plural forms"},
        {"msgid \"a\"\n", 1, "no msgstr"},
        {"msgctxt \"a\"\n\nmsgid \"a\"\nmsgstr \"\"\n", 2, "blank line inside"},
        {"msgid \"a\"\n# note\nmsgstr \"\"\n", 2, "comment inside"},
        {"msgstr \"x\"\n", 1, "without its msgid"},
        {"msgid \"a\"\nmsgid \"b\"\nmsgstr \"\"\n", 2, "second msgid"},
        {"msgctxt \"a\"\nmsgctxt \"b\"\n", 2, "msgctxt inside"},
        {"\"orphan\"\n", 1, "belongs to no keyword"},
        {"msgid \"a\"\nmsgstr \"b\"\n\n\"after a blank line\"\n", 4, "belongs to no keyword"},
        {"msgid \"a\nmsgstr \"b\"\n", 1, "no closing quote"},
        {"msgid \"a\\\n", 1, "no closing quote"},
        {"msgid \"a\" x\nmsgstr \"\"\n", 1, "after the closing quote"},
        {"msgid a\nmsgstr \"\"\n", 1, "quoted string must follow"},
        {"msgid\n", 1, "quoted string must follow"},
        {"msgid \"\\q\"\nmsgstr \"\"\n", 1, "unknown escape"},
        {"msgid \"\\x\"\nmsgstr \"\"\n", 1, "without hexadecimal"},
        {"msgid \"\\400\"\nmsgstr \"\"\n", 1, "beyond"},
        {"msgid \"a\"\nmsgstr \"\\0\"\n", 2, "zero byte"},
        {"msgid \"a\"\nmsgstr \"\\x00\"\n", 2, "zero byte"},
        {"msgid \"a\"\nmsgstr \"\\x100\"\n", 2, "zero byte"},
        {"msgid \"a\" msgid_plural \"as\"\nmsgstr[0] \"x\"\n", 1, "plural forms"},
        {"msgid \"a\" # note\nmsgstr \"b\"\n", 1, "comment inside"},
        {"msgid \"a\"\nmsgstr \"raw \0 zero\"\n"sv, 2, "zero byte"},
        {"domain \"x\"\n", 1, "unexpected text"},
        {"msgid \"\"\nmsgstr \"\"\nmsgid \"\"\nmsgstr \"\"\n", 3, "second header"},
        {"msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=ISO-8859-2\\n\"\n", 1,
         "charset is ISO-8859-2"},
    };
    for (const auto& c : cases) {
        const PoFileRead read = Read(std::string(c.text));
        EXPECT_FALSE(read.ok) << c.text;
        EXPECT_EQ(read.errorLine, c.line) << c.text;
        EXPECT_NE(read.error.find(c.why), std::string::npos) << c.text << " gave: " << read.error;
        EXPECT_TRUE(read.messages.empty());
    }
    // The empty file is a PO file without messages.
    EXPECT_TRUE(Read("").ok);
}

// Files whose lines, CR LF pairs, escapes and UTF-8 sequences fall across the pieces' ends.
const std::vector<std::string> kFilesToCut = {
    "\xEF\xBB\xBFmsgid \"\"\nmsgstr \"\"\n",
    "msgid \"\"\r\nmsgstr \"\"\r\n\"Content-Type: text/plain; charset=UTF-8\\n\"\r\n\r\n"
    "#, fuzzy\r\nmsgctxt \"a\\\"b\"\r\nmsgid \"\\303\\251t\\xc3\\xa9\"\r\n"
    "msgstr \"\"\r\n\"Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 \xE2\x82\xAC \xF0\x9F\x98\x80\\n\"\r\n"
    "\"\\\\ \\t \\r\"\r\n\r\n#~ msgid \"gone\"\r\n"
    "msgctxt \"last\"\r\nmsgid \"x\"\r\nmsgstr \"no line feed at the end\"",
    "msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"A\"\n\nmsgctxt \"2\"\nmsgid \"b\"\nmsgstr \"B\"\n\n"
    "msgctxt \"3\"\nmsgid \"c\"\nmsgstr \"C\"\n\nmsgctxt \"4\"\nmsgid \"d\"\n"
    "msgid_plural \"ds\"\n",
    "msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"A\"\n\nmsgctxt \"2\"\nmsgid \"b\"\nmsgstr \"B\\",
    "msgid \"a\"\nmsgstr \"b\"\n\r",
};

// The result and the header must match even when the read fails. An ASSERT here leaves this
// function only, so the caller goes on with its next piece size.
void ExpectSameRead(const PoReadResult& pieces, const std::vector<PoMessage>& handed,
                    const PoFileRead& whole, const std::string& what) {
    EXPECT_EQ(pieces.ok, whole.ok) << what;
    EXPECT_EQ(pieces.errorLine, whole.errorLine) << what;
    EXPECT_EQ(pieces.error, whole.error) << what;
    EXPECT_EQ(pieces.hasHeader, whole.hasHeader) << what;
    EXPECT_EQ(pieces.header, whole.header) << what;
    // The messages are compared only for a file that reads well. Reading in pieces can hand
    // messages over before it reaches a later error, while the whole read then returns an empty
    // list.
    if (!whole.ok) {
        return;
    }
    ASSERT_EQ(handed.size(), whole.messages.size()) << what;
    for (std::size_t i = 0; i < handed.size(); ++i) {
        EXPECT_EQ(handed[i].context, whole.messages[i].context) << what << " #" << i;
        EXPECT_EQ(handed[i].id, whole.messages[i].id) << what << " #" << i;
        EXPECT_EQ(handed[i].str, whole.messages[i].str) << what << " #" << i;
        EXPECT_EQ(handed[i].fuzzy, whole.messages[i].fuzzy) << what << " #" << i;
        EXPECT_EQ(handed[i].line, whole.messages[i].line) << what << " #" << i;
    }
}

// Cuts each file at every piece size from one byte up to its full length, so each sequence of
// several bytes is split somewhere.
TEST(PoFile, ReadInPiecesOfAnySizeGivesWhatTheWholeFileGives) {
    for (std::size_t f = 0; f < kFilesToCut.size(); ++f) {
        const std::string& file = kFilesToCut[f];
        const PoFileRead whole = Read(file);
        // A BOM is unexpected text; the plural forms are refused on line 15 and the open
        // string on line 7, both beyond the first pieces.
        const std::size_t errorLines[] = {1, 0, 15, 7, 0};
        EXPECT_EQ(whole.errorLine, errorLines[f]) << f << ": " << whole.error;
        const auto* data = reinterpret_cast<const uint8_t*>(file.data());
        for (std::size_t size = 1; size <= file.size(); ++size) {
            std::vector<PoMessage> handed;
            PoPieceReader reader([&handed](const PoMessage& m) { handed.push_back(m); });
            for (std::size_t at = 0; at < file.size(); at += size) {
                // An empty piece before each real one must change nothing, wherever in a string,
                // an escape or a CR LF pair the reader stands.
                reader.Add({});
                reader.Add(std::span<const uint8_t>(data + at, std::min(size, file.size() - at)));
            }
            // Finish can still hand over a last message, as for the file that ends without a line
            // feed. The list is passed by reference, so the comparison sees that message whichever
            // argument is evaluated first.
            ExpectSameRead(reader.Finish(), handed, whole,
                           "file " + std::to_string(f) + " in pieces of " + std::to_string(size));
        }
    }
}

// Also shows that the renamed names, wherever they are, leave the others' bytes as they were.
TEST(PoFile, RepeatedNamesAreNumberedAndNeverMeetAGivenName) {
    // The first holder of a name keeps it, and later ones take the next free number from 2 up. In
    // the first case the second 1a becomes 1a#2; the third passes over 1a#3, a name given further
    // on, and becomes 1a#4, and the last becomes 1a#5. An empty name follows the same rule: with
    // #2 given, the repeats become #3 and #4.
    const struct {
        std::vector<std::string> names;
        std::vector<std::string> unique;
    } cases[] = {
        {{"1a", "1a", "x", "1a#3", "1a", "x", "1a"},
         {"1a", "1a#2", "x", "1a#3", "1a#4", "x#2", "1a#5"}},
        {{"", "", "b", "#2", ""}, {"", "#3", "b", "#2", "#4"}},
        {{"a", "a", "bcd", "efgh"}, {"a", "a#2", "bcd", "efgh"}},
        {{"k", "l", "m"}, {"k", "l", "m"}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        NameList names;
        for (const std::string& name : c.names) {
            names.Add(name);
        }
        const NameList unique = UniqueNames(std::move(names));
        std::vector<std::string> got;
        std::string joined;
        for (std::size_t i = 0; i < unique.size(); ++i) {
            got.emplace_back(unique[i]);
            // The zero byte is appended as a character, because the string literal "\0" would
            // count as empty and add nothing.
            joined += got.back() + '\0';
        }
        EXPECT_EQ(got, c.unique) << c.names.size();
        EXPECT_EQ(unique.Joined(), joined) << c.names.size();
    }
}

// The bound on the names' bytes (4 GiB, so that an end fits in 32 bits), here made small: the
// name or renaming that would pass it is refused and the list stays as it was.
TEST(PoFile, NamesPastTheirBoundAreRefusedAndChangeNothing) {
    // The bound counts the zero byte after each name too, so even the empty name needs one byte
    // and no longer fits once the list is full.
    NameList names(10);
    names.Add("abcd");
    names.Add("efgh");  // 10 bytes with their zero bytes: full
    EXPECT_THROW(names.Add(""), std::length_error);
    // The longer name would take 7 bytes with its zero byte beside the 5 of the other, 12 in place
    // of 10.
    EXPECT_THROW(names.Rename({{0, "abcd#2"}}), std::length_error);
    ASSERT_EQ(names.size(), 2u);
    // The length is given because the literal holds zero bytes, at the first of which a plain
    // conversion would stop.
    EXPECT_EQ(names.Joined(), std::string_view("abcd\0efgh\0", 10));
    names.Rename({{0, "wxyz"}});  // no longer: still fits
    EXPECT_EQ(names.Joined(), std::string_view("wxyz\0efgh\0", 10));

    NameList repeated(12);
    repeated.Add("x");
    repeated.Add("x");
    repeated.Add("x");  // 6 bytes; "x#2" and "x#3" make 10
    EXPECT_EQ(UniqueNames(std::move(repeated)).Joined(), std::string_view("x\0x#2\0x#3\0", 10));
    // The three names take 6 bytes and are added without trouble. Numbering them would need 10,
    // one more than the bound, so it is UniqueNames that throws.
    NameList tooMany(9);
    tooMany.Add("x");
    tooMany.Add("x");
    tooMany.Add("x");
    EXPECT_THROW((void)UniqueNames(std::move(tooMany)), std::length_error);
}

// Messages meet their entries by msgctxt whatever their order: in the list's order, shuffled,
// with a gap, a second message for an entry and one for no entry; whether the file comes whole
// or in pieces.
TEST(PoFile, ImportMeetsEntriesByContextInAnyOrder) {
    // Four rows labelled a to d, with the value that the messages give as msgid. The changes are
    // expected in the order of the file rather than of the rows, so the shuffled file gives rows
    // 3, 1, 0, 2. The first message for an entry wins, and a second one is counted as a duplicate
    // without disturbing the next match. The context ab must not match the label a that it begins
    // with.
    TableEntryList list;
    const char* labels[] = {"a", "b", "c", "d"};
    for (int r = 0; r < 4; ++r) {
        list.InsertRow(std::to_string(r), r);
        list.SetCellText(labels[r], kColumnLabel, r);
        list.SetCellText("old", kColumnValue, r);
    }
    auto message = [](const char* context, const char* text) {
        return std::string("msgctxt \"") + context + "\"\nmsgid \"old\"\nmsgstr \"" + text +
               "\"\n\n";
    };
    const std::string header = "msgid \"\"\nmsgstr \"\"\n\n";
    // The last field is the lowest row that no message reached, or -1 when each row has one. With
    // messages for a and b alone, it is 2, the row of c.
    const struct {
        const char* why;
        std::string po;
        std::vector<std::pair<int, std::string>> changes;
        PoUnused firstUnused;
        std::size_t notUsed;
        int firstRowWithoutMessage;
    } cases[] = {
        {"in order",
         header + message("a", "A") + message("b", "B") + message("c", "C") + message("d", "D"),
         {{0, "A"}, {1, "B"}, {2, "C"}, {3, "D"}},
         PoUnused::None,
         0,
         -1},
        {"shuffled",
         header + message("d", "D") + message("b", "B") + message("a", "A") + message("c", "C"),
         {{3, "D"}, {1, "B"}, {0, "A"}, {2, "C"}},
         PoUnused::None,
         0,
         -1},
        {"a gap, then the rest in order",
         header + message("a", "A") + message("c", "C") + message("d", "D"),
         {{0, "A"}, {2, "C"}, {3, "D"}},
         PoUnused::None,
         0,
         1},
        {"a second message right after the first",
         header + message("a", "A") + message("a", "X") + message("b", "B"),
         {{0, "A"}, {1, "B"}},
         PoUnused::Duplicate,
         1,
         2},
        {"no such entry, then the next in order",
         header + message("a", "A") + message("ab", "X") + message("b", "B"),
         {{0, "A"}, {1, "B"}},
         PoUnused::UnknownContext,
         1,
         2},
    };
    for (const auto& c : cases) {
        const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(c.po.data()),
                                             c.po.size());
        // The whole file at once, and in pieces that cut every line.
        for (const std::size_t pieceSize : {std::size_t{0}, std::size_t{1}, std::size_t{5}}) {
            // A piece size of 0 stands for the whole file in one call; as a step in the loop below
            // it would never move on.
            PoImportPlan plan;
            if (pieceSize == 0) {
                plan = PlanPoImport(list, bytes, {});
            } else {
                PoImportPlanner planner(list, {}, 0);
                for (std::size_t at = 0; at < bytes.size(); at += pieceSize) {
                    planner.Add(bytes.subspan(at, std::min(pieceSize, bytes.size() - at)));
                }
                plan = planner.Finish();
            }
            const std::string why = std::string(c.why) + ", pieces of " + std::to_string(pieceSize);
            ASSERT_TRUE(plan.ok) << why << ": " << plan.error;
            std::vector<std::pair<int, std::string>> changes;
            for (std::size_t k = 0; k < plan.changes.size(); ++k) {
                changes.emplace_back(plan.changes[k].row, std::string(plan.TextOf(k)));
            }
            EXPECT_EQ(changes, c.changes) << why;
            EXPECT_EQ(plan.firstUnused, c.firstUnused) << why;
            EXPECT_EQ(plan.messagesNotUsed, c.notUsed) << why;
            EXPECT_EQ(plan.firstRowWithoutMessage, c.firstRowWithoutMessage) << why;
        }
    }
}

// A msgstr the code page cannot hold is reported with its entry and line, wherever in a long
// file it is; a file that cannot be read is reported before it.
TEST(PoFile, ImportReportsTheFirstRefusedTextAfterReadingTheWholeFile) {
    // Two of the 5000 messages hold a letter that code page 1252 lacks, far into the file. The
    // first one is what must be reported, though the reading goes on to the end.
    TableEntryList list;
    std::string po = "msgid \"\"\nmsgstr \"\"\n";
    constexpr int kRows = 5000;
    for (int r = 0; r < kRows; ++r) {
        list.InsertRow(std::to_string(r + 1), r);
        std::string name = "n";
        name += std::to_string(r);
        list.SetCellText(name, kColumnLabel, r);
        // Line 4 + 4 r is the message's msgctxt.
        po.append("\nmsgctxt \"").append(name).append("\"\nmsgid \"a\"\nmsgstr \"");
        po.append(r == 4500 || r == 4700 ? "\xC5\xA4" : "b").append("\"\n");
    }
    auto plan = [&](const std::string& text) {
        return PlanPoImport(
            list,
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
            {});
    };
    const PoImportPlan refused = plan(po);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.errorLine, 4u + 4 * 4500);
    EXPECT_EQ(refused.error, "ID 4501: U+0164 (\xC5\xA4) is not in code page 1252");
    EXPECT_TRUE(refused.changes.empty());

    const PoImportPlan unreadable = plan(po + "garbage\n");
    EXPECT_FALSE(unreadable.ok);
    EXPECT_EQ(unreadable.errorLine, 3u + 4 * kRows);
    EXPECT_NE(unreadable.error.find("unexpected text"), std::string::npos) << unreadable.error;
}

// A long export refuses the first source the code page cannot give, wherever it is, before any
// text; then the first text; and gives nothing else.
TEST(PoFile, ExportReportsTheFirstRefusedSourceBeforeAnyText) {
    // Bad bytes sit in one source, row 4500, and in two texts, rows 100 and 4800. Code page 1252
    // assigns no character to 0x81 or 0x8D. The source is reported first although a bad text
    // stands far above it, so the sources must be gone through before any text is refused.
    TableEntryList list;
    constexpr int kRows = 5000;
    std::vector<std::optional<std::string_view>> sources;
    for (int r = 0; r < kRows; ++r) {
        list.InsertRow(std::to_string(r + 1), r);
        list.SetCellText(r == 100 || r == 4800 ? "bad \x81" : "text\n", kColumnValue, r);
        sources.emplace_back(r == 4500 ? "bad \x8D" : "source");
    }
    PoExportRequest request;
    request.sources = &sources;
    test::PoExportBuilt result = BuildPoExport(list, request);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.failedInSource);
    EXPECT_EQ(result.failedRow, 4500);
    EXPECT_EQ(result.conversion.character, 0x8Du);

    // The request holds a pointer to this vector, so the mended source reaches the next export
    // without setting the request again. The vector has to outlive the request's use.
    sources[4500] = "source";
    result = BuildPoExport(list, request);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.failedInSource);
    EXPECT_EQ(result.failedRow, 100);
    EXPECT_EQ(result.conversion.character, 0x81u);

    // Every row before this one differs from its source in a trailing line feed; none of
    // those warnings outlives the refusal.
    list.SetCellText("text\n", kColumnValue, 100);
    // With row 100 mended, the export gets as far as row 4800 before it fails. What it had built
    // by then must be dropped, not returned as half a file.
    result = BuildPoExport(list, request);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.failedRow, 4800);
    EXPECT_TRUE(result.po.empty());
    EXPECT_TRUE(result.lineFeedMismatches.empty());
}

// Both ends count: a text that starts or ends with a line feed needs a partner that does the same.
// An empty side agrees even with a text that ends in one, so an entry not yet translated raises no
// mismatch.
TEST(PoFile, LineFeedsAgreeAsGettextDemands) {
    EXPECT_TRUE(PoLineFeedsAgree("a\n", "b\n"));
    EXPECT_TRUE(PoLineFeedsAgree("\na", "\nb"));
    EXPECT_TRUE(PoLineFeedsAgree("a\n", ""));
    EXPECT_TRUE(PoLineFeedsAgree("", "b\n"));
    EXPECT_FALSE(PoLineFeedsAgree("a\n", "b"));
    EXPECT_FALSE(PoLineFeedsAgree("a", "\nb"));
}

#ifndef _WIN32
// GNU gettext as the judge: msgfmt accepts what we write, and msgcat's rewrapped and
// re-escaped form reads back to the same texts.
bool HaveGettext() {
    // The shell returns a non-zero status for a command it cannot find, so a missing tool gives
    // false here. Both are needed, since the test runs one after the other.
    return std::system("msgfmt --version >/dev/null 2>&1") == 0 &&
           std::system("msgcat --version >/dev/null 2>&1") == 0;
}

// Skipped rather than failed without the tools, so a machine that lacks gettext still passes the
// suite.
TEST(PoFile, GettextAcceptsTheFileAndMsgcatsFormReadsBackTheSame) {
    if (!HaveGettext()) {
        GTEST_SKIP() << "GNU gettext is not installed";
    }
    test::TempDir dir;
    std::vector<std::string> texts = kAwkwardTexts;
    // Adds a text of 405 characters, far wider than the 40 columns asked of msgcat below, with
    // spaces where it can be broken.
    texts.push_back(std::string(300, 'w') + " " + std::string(100, 'x') + " end");
    std::vector<std::string> contexts;
    const std::string po = WritePoFile({"Lexinor 1.2.3", "pl"}, MessagesOf(texts, contexts));
    test::WriteBytes(dir.File("in.po"), test::Bytes(po));
    const std::string in = dir.File("in.po");
    const std::string out = dir.File("out.po");
    // With --check, msgfmt also examines the header and whether source and translation agree in
    // their line feeds, so exit status 0 means more than that the syntax was accepted.
    ASSERT_EQ(std::system(("msgfmt --check -o '" + dir.File("out.mo") + "' '" + in + "' 2>'" +
                           dir.File("err") + "'")
                              .c_str()),
              0)
        << std::string(test::ReadBytes(dir.File("err")).begin(),
                       test::ReadBytes(dir.File("err")).end());
    ASSERT_EQ(std::system(("msgcat -w 40 -o '" + out + "' '" + in + "' 2>/dev/null").c_str()), 0);
    const auto catted = test::ReadBytes(out);
    // If msgcat had returned the same bytes, reading them back would prove nothing beyond the
    // earlier round trip.
    ASSERT_NE(catted, test::Bytes(po)) << "msgcat should have rewrapped the file";
    const PoFileRead read = ReadPoFile(catted);
    ASSERT_TRUE(read.ok) << read.errorLine << ": " << read.error;
    ASSERT_EQ(read.messages.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(read.messages[i].str, texts[i]) << i;
    }
}
#endif

}  // namespace
}  // namespace lexinor
