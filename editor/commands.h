#pragma once
// Command ids of the menu resource and the Apply button.

namespace lexinor {

inline constexpr int kCommandAbout = 104;
inline constexpr int kCommandExit = 105;
inline constexpr int kCommandApply = 200;
inline constexpr int kCommandSave = 201;
inline constexpr int kCommandUpdate = 204;
inline constexpr int kCommandPolski = 205;
inline constexpr int kCommandEnglish = 206;
inline constexpr int kCommandOpen = 32772;
inline constexpr int kCommandSaveToFile = 32773;
inline constexpr int kCommandLoadFromFile = 32774;
inline constexpr int kCommandFind = 32775;

}  // namespace lexinor
