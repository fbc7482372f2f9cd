#pragma once
// The comparison behind a column sort of the entry list, shared by the Win32 list and the
// tests' table model so that both order rows alike.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "editor/entry_list.h"

namespace lexinor {

// The list reads cells for a sort into a 50-byte buffer: only the first 49 bytes compare.
inline constexpr std::size_t kCompareLength = 49;

// True for a lead byte of a double-byte code page (IsDBCSLeadByte on Windows).
using LeadBytePredicate = bool (*)(uint8_t);

// The part of a cell that takes part in a sort: up to its first zero byte, at most 49 bytes.
[[nodiscard]] std::string_view CompareView(std::string_view text);

// -1, 0 or 1. Characters compare by value: a lead byte and the byte after it form one
// character of value lead * 256 + trail, every other byte counts as its unsigned value; a
// text that ends first is the smaller. Without a predicate every byte is one character.
[[nodiscard]] int CompareCellTexts(std::string_view a, std::string_view b,
                                   LeadBytePredicate isLeadByte = nullptr);

// The decimal number at the start of a text: leading white space, an optional sign, decimal
// digits; no digits give 0 and values beyond int32 are clamped to its nearer end.
[[nodiscard]] int32_t ParseCellNumber(std::string_view text);

// Negative, zero or positive by sort kind (the value the platform's sort hands on); any other
// kind gives 0.
[[nodiscard]] int CompareRowTexts(std::string_view a, std::string_view b, int32_t sortKind,
                                  LeadBytePredicate isLeadByte = nullptr);

}  // namespace lexinor
