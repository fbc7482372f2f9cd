#pragma once
// The lookup of a user-interface text by key in lang.ini. A lang.ini written for another
// language before some keys existed lacks them; those keys read their English text there, while
// every other key missing from the section reads "String error".

#include <span>
#include <string>
#include <string_view>

#include "editor/ini_file.h"

namespace lexinor {

struct UiTextFallback {
    std::string_view key;
    std::string_view english;  // the same as lang.ini's ENG text
};

// The keys that fall back to English, with their texts.
[[nodiscard]] std::span<const UiTextFallback> UiTextFallbacks();

// The key's text in uiText's section, its English text where the section lacks a key that
// falls back, and "String error" for any other key it lacks.
[[nodiscard]] std::string ReadUiText(const IniFile& uiText, const std::string& key);

}  // namespace lexinor
