// PO reader on any bytes: it never crashes, it hands on the same messages and result when the
// bytes come in small pieces as when they come whole, and what it accepts writes out and reads
// back to the same messages. The input's lines, made unique as msgctxts are, too.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "exchange/po_file.h"
#include "tests/support/po_in_memory.h"

namespace {

// The input's lines as names: the unique ones keep their bytes, a repeat becomes the name,
// "#" and a number from 2, and no two names are the same afterwards.
void CheckUniqueNames(std::string_view input) {
    std::vector<std::string_view> given;
    lexinor::NameList names;
    for (std::size_t at = 0; at <= input.size() && given.size() < 4096;) {
        const std::size_t end = std::min(input.find('\n', at), input.size());
        given.push_back(input.substr(at, end - at));
        names.Add(given.back());
        at = end + 1;
    }
    const lexinor::NameList unique = lexinor::UniqueNames(std::move(names));
    if (unique.size() != given.size()) {
        std::abort();
    }
    std::unordered_set<std::string_view> seen;
    std::unordered_set<std::string_view> before;
    std::string joined;
    for (std::size_t i = 0; i < given.size(); ++i) {
        const std::string_view name = unique[i];
        const bool first = before.insert(given[i]).second;
        if (first ? name != given[i]
                  : (name.size() < given[i].size() + 2 || !name.starts_with(given[i]) ||
                     name[given[i].size()] != '#' ||
                     name.substr(given[i].size() + 1).find_first_not_of("0123456789") !=
                         std::string_view::npos ||
                     name[given[i].size() + 1] == '0' || name.substr(given[i].size() + 1) == "1")) {
            std::abort();
        }
        if (!seen.insert(name).second) {
            std::abort();
        }
        joined.append(name);
        joined.push_back('\0');
    }
    if (unique.Joined() != joined) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const lexinor::test::PoFileRead read =
        lexinor::test::ReadPoFile(std::span<const uint8_t>(data, size));
    // Each message handed on must be the next one the whole read gave.
    std::size_t handed = 0;
    const lexinor::PoMessageHandler expectNext = [&](const lexinor::PoMessage& m) {
        if (read.ok &&
            (handed >= read.messages.size() || m.context != read.messages[handed].context ||
             m.id != read.messages[handed].id || m.str != read.messages[handed].str ||
             m.fuzzy != read.messages[handed].fuzzy || m.line != read.messages[handed].line)) {
            std::abort();
        }
        ++handed;
    };
    // In small pieces whose sizes the input's own bytes choose: the same result as whole.
    lexinor::PoPieceReader pieces(expectNext);
    for (std::size_t at = 0, k = 0; at < size; ++k) {
        const std::size_t piece = std::min<std::size_t>(size - at, 1 + data[k % size] % 16);
        pieces.Add(std::span<const uint8_t>(data + at, piece));
        at += piece;
    }
    const lexinor::PoReadResult piecewise = pieces.Finish();
    if (piecewise.ok != read.ok || piecewise.errorLine != read.errorLine ||
        piecewise.error != read.error || piecewise.hasHeader != read.hasHeader ||
        piecewise.header != read.header ||
        (read.ok && handed != read.messages.size())) {
        std::abort();
    }
    if (!read.ok) {
        if (read.errorLine == 0 || read.error.empty() || !read.messages.empty()) {
            std::abort();
        }
        return 0;
    }
    std::vector<lexinor::PoOutMessage> out;
    for (const auto& m : read.messages) {
        out.push_back(
            {"ID", m.context ? std::string_view(*m.context) : std::string_view(), m.id, m.str});
    }
    const std::string written = lexinor::test::WritePoFile({"Lexinor", "xx"}, out);
    const lexinor::test::PoFileRead again = lexinor::test::ReadPoFile(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(written.data()), written.size()));
    if (!again.ok || again.messages.size() != out.size()) {
        std::abort();
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto& m = again.messages[i];
        if (m.context != out[i].context || m.id != out[i].source || m.str != out[i].translation ||
            m.fuzzy) {
            std::abort();
        }
    }
    CheckUniqueNames(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
