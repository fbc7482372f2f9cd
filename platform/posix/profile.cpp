// A private-profile reader and writer with the observable rules of the Win32 functions, as
// measured against them: the first section of a name and its first key win; names match
// without regard to case and are trimmed; a value is trimmed and then loses one pair of
// enclosing quotes (" or '); a key line without '=' has no value, so it reads as the
// fallback; at most 255 characters reach the caller. A write changes only the line of the
// key (or adds one), keeping every other byte of the file.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_functions.h"
#include "platform/profile.h"

namespace common {
namespace {

// What a 256-byte buffer holds besides its terminating zero.
constexpr std::size_t kMaxValueLength = 255;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) {
            return false;
        }
    }
    return true;
}

std::string Unquoted(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return std::string(value.substr(0, kMaxValueLength));
}

// One line of the file: where it starts, its text without the line break, and where the
// break ends.
struct Line {
    std::size_t begin = 0;
    std::string_view text;
    std::size_t end = 0;
};

// Lines end at CR LF, LF or a lone CR, as the system's reader takes them.
std::vector<Line> SplitLines(std::string_view content, std::size_t pos) {
    std::vector<Line> lines;
    while (pos < content.size()) {
        std::size_t stop = pos;
        while (stop < content.size() && content[stop] != '\r' && content[stop] != '\n') {
            ++stop;
        }
        std::size_t next = stop;
        if (next < content.size() && content[next] == '\r') {
            ++next;
        }
        if (next < content.size() && content[next] == '\n' &&
            (next == stop || content[next - 1] == '\r')) {
            ++next;
        }
        lines.push_back({pos, content.substr(pos, stop - pos), next});
        pos = next;
    }
    return lines;
}

// The name of a section line, or nullopt for any other line. A '[' without ']' opens no
// section.
std::optional<std::string_view> SectionName(std::string_view text) {
    text = Trim(text);
    if (text.empty() || text.front() != '[') {
        return std::nullopt;
    }
    const auto close = text.find(']');
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    return Trim(text.substr(1, close - 1));
}

std::string_view KeyName(std::string_view text) {
    return Trim(text.substr(0, text.find('=')));
}

// Where the key lies in the first section of its name.
struct Place {
    bool sectionFound = false;
    std::size_t keyLine = SIZE_MAX;      // index of the key's line, SIZE_MAX when absent
    std::size_t lastContent = SIZE_MAX;  // last non-blank line of the section (or its header)
};

Place Locate(const std::vector<Line>& lines, std::string_view section, std::string_view key) {
    Place place;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto name = SectionName(lines[i].text);
        if (name) {
            if (place.sectionFound) {
                break;
            }
            if (SameName(*name, section)) {
                place.sectionFound = true;
                place.lastContent = i;
            }
            continue;
        }
        if (!place.sectionFound || Trim(lines[i].text).empty()) {
            continue;
        }
        place.lastContent = i;
        if (place.keyLine == SIZE_MAX && SameName(KeyName(lines[i].text), key)) {
            place.keyLine = i;
        }
    }
    return place;
}

// Where the text starts: after a UTF-8 byte order mark, which the system's reader skips.
std::size_t TextStart(std::string_view content) {
    return content.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
}

// The break that new lines get: the file's own (LF or CR LF), CR LF for a new file.
std::string_view LineBreakOf(std::string_view content) {
    const auto lf = content.find('\n');
    if (lf != std::string_view::npos && (lf == 0 || content[lf - 1] != '\r')) {
        return "\n";
    }
    return "\r\n";
}

void AppendKeyLine(std::string& out, std::string_view key, std::string_view value,
                   std::string_view lineBreak) {
    out += key;
    out += '=';
    out += value;
    out += lineBreak;
}

}  // namespace

std::string ReadProfileString(const std::string& section, const std::string& key,
                              const std::string& fallback, const std::string& path) {
    // The system drops trailing blanks of the fallback and treats it like a stored value.
    std::string_view fallbackText = fallback;
    while (!fallbackText.empty() && IsBlank(fallbackText.back())) {
        fallbackText.remove_suffix(1);
    }
    const std::string fallbackValue = Unquoted(fallbackText);

    const auto sectionName = Trim(section);
    if (sectionName.empty()) {
        return fallbackValue;
    }
    std::string content;
    if (!ReadWholeFile(path, kMaxWholeFileSize, content).ok()) {
        return fallbackValue;
    }
    const auto lines = SplitLines(content, TextStart(content));
    const auto place = Locate(lines, sectionName, Trim(key));
    if (place.keyLine == SIZE_MAX) {
        return fallbackValue;
    }
    const auto text = lines[place.keyLine].text;
    const auto equals = text.find('=');
    if (equals == std::string_view::npos) {
        return fallbackValue;
    }
    return Unquoted(Trim(text.substr(equals + 1)));
}

bool WriteProfileString(const std::string& section, const std::string& key,
                        const std::string& value, const std::string& path) {
    std::string content;
    if (const auto read = ReadWholeFile(path, kMaxWholeFileSize, content);
        !read.ok() && read.status != ReadStatus::Missing) {
        return false;
    }
    const auto sectionName = Trim(section);
    const auto keyName = Trim(key);
    if (sectionName.empty()) {
        return false;
    }
    const auto lines = SplitLines(content, TextStart(content));
    const auto place = Locate(lines, sectionName, keyName);
    const std::string lineBreak(LineBreakOf(content));
    const bool endsWithBreak = content.empty() || content.back() == '\n' || content.back() == '\r';

    std::string updated;
    if (place.keyLine != SIZE_MAX) {
        // Keep the key as the file spells it, and the line's own break.
        const auto& line = lines[place.keyLine];
        updated = content.substr(0, line.begin);
        updated += KeyName(line.text);
        updated += '=';
        updated += value;
        updated += content.substr(line.begin + line.text.size());
    } else if (place.sectionFound) {
        // After the section's last line that is not blank.
        const std::size_t insertAt = lines[place.lastContent].end;
        updated = content.substr(0, insertAt);
        if (insertAt == content.size() && !endsWithBreak) {
            updated += lineBreak;
        }
        AppendKeyLine(updated, keyName, value, lineBreak);
        updated += content.substr(insertAt);
    } else {
        updated = content;
        if (!endsWithBreak) {
            updated += lineBreak;
        }
        updated += '[';
        updated += sectionName;
        updated += ']';
        updated += lineBreak;
        AppendKeyLine(updated, keyName, value, lineBreak);
    }
    // A failed write leaves the old file whole.
    return ReplaceFileContents(
               path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(updated.data()),
                                              updated.size()))
        .ok();
}

}  // namespace common
