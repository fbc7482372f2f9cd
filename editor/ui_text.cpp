#include "editor/ui_text.h"

#include <algorithm>
#include <array>

namespace lexinor {
namespace {

constexpr std::array<UiTextFallback, 6> kFallbacks = {{
    {"Info_SaveOKNoBackup",
     "File saved, but no .bak backup of the previous version could be made."},
    {"Error_SaveInUse",
     "Saving failed: another program is changing the file. Nothing was changed; try again when "
     "it has ended."},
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

}  // namespace

std::span<const UiTextFallback> UiTextFallbacks() {
    return kFallbacks;
}

std::string ReadUiText(const IniFile& uiText, const std::string& key) {
    const auto fallback = std::find_if(kFallbacks.begin(), kFallbacks.end(),
                                       [&key](const UiTextFallback& f) { return f.key == key; });
    if (fallback == kFallbacks.end()) {
        return uiText.ReadString(key);
    }
    return uiText.ReadString(key, std::string(fallback->english));
}

}  // namespace lexinor
