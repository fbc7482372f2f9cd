#pragma once
// The lookup of a user-interface text by key in lang.ini. A lang.ini written for another
// language before some keys existed lacks them; those keys read their English text there, while
// every other key missing from the section reads "String error".

#include <array>
#include <string>
#include <string_view>

#include "editor/ini_file.h"

namespace lexinor {

struct UiTextFallback {
    std::string_view key;
    std::string_view english;  // the same as lang.ini's ENG text
};

// The keys that fall back to English, with their texts.
inline constexpr std::array<UiTextFallback, 6> kUiTextFallbacks = {{
    {"Info_SaveOKNoBackup",
     "File saved, but no .bak backup of the previous version could be made."},
    {"Error_SaveInUse",
     "Saving failed: another program is changing the file. Nothing was changed."},
    {"Info_EntriesChanged", "Entries with a new text"},
    {"Info_RowsNotUsed", "rows not used"},
    {"Error_LoadingTextUtf8",
     "Importing texts failed: the file is UTF-8 (it starts with a byte-order mark). Nothing was "
     "changed."},
    {"Error_LoadingTextLineEnds",
     "Importing texts failed: the lines of the file end in LF, not in CR LF. Nothing was "
     "changed. Convert its line ends to CR LF (for example with unix2dos) and import it "
     "again."},
}};

// The key's text in uiText's section, its English text where the section lacks a key that
// falls back, and "String error" for any other key it lacks.
[[nodiscard]] std::string ReadUiText(const IniFile& uiText, const std::string& key);

}  // namespace lexinor
