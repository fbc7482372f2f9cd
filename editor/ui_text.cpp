/*
 * Looks up interface texts in the INI file, passing the built-in English text as fallback for
 * known keys and the reader's default for others.
 */
#include "editor/ui_text.h"

#include <algorithm>

namespace lexinor {

std::string ReadUiText(const IniFile& uiText, const std::string& key) {
    const auto fallback =
        std::find_if(kUiTextFallbacks.begin(), kUiTextFallbacks.end(),
                     [&key](const UiTextFallback& f) { return f.key == key; });
    if (fallback == kUiTextFallbacks.end()) {
        return uiText.ReadString(key);
    }
    return uiText.ReadString(key, std::string(fallback->english));
}

}  // namespace lexinor
