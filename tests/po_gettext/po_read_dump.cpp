// Reads each PO file named on the command line with the program's reader and prints what it
// read, one line per message, with every text in hex so that any byte compares exactly:
//   FILE path
//   REFUSED line
// or
//   READ
//   HEADER hex            (when the file has one)
//   MESSAGE fuzzy -|hex hex hex   (fuzzy 0 or 1, then msgctxt, msgid, msgstr)
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/po_file.h"
#include "tests/support/po_in_memory.h"

namespace {

std::string Hex(std::string_view text) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out = "x";
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    for (int a = 1; a < argc; ++a) {
        std::ifstream in(argv[a], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "po_read_dump: %s: cannot be read\n", argv[a]);
            return 2;
        }
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        const lexinor::test::PoFileRead read = lexinor::test::ReadPoFile(bytes);
        std::string out = "FILE " + std::string(argv[a]) + "\n";
        if (!read.ok) {
            out += "REFUSED " + std::to_string(read.errorLine) + "\n";
        } else {
            out += "READ\n";
            if (read.hasHeader) {
                out += "HEADER " + Hex(read.header) + "\n";
            }
            for (const lexinor::PoMessage& m : read.messages) {
                out += std::string("MESSAGE ") + (m.fuzzy ? "1 " : "0 ") +
                       (m.context ? Hex(*m.context) : "-") + " " + Hex(m.id) + " " + Hex(m.str) +
                       "\n";
            }
        }
        std::fwrite(out.data(), 1, out.size(), stdout);
    }
    return 0;
}
