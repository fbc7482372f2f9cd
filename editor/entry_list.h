#pragma once
// The entry list: rows of three cells (ID, Label, Value) plus one item data value each.
// While a document is open this is where its texts live. Implemented over SysListView32
// (editor/win32) and as a table model (tests/support); both behave the same.

#include <cstdint>
#include <string>

#include "core/text_rows.h"

namespace lexinor {

enum class SortKind : int32_t {
    TextAscending = 0,
    NumberAscending = 1,
    TextDescending = 2,
    NumberDescending = 3,
};

class EntryList : public TextRows {
public:
    // -1 when no row carries the selection mark.
    [[nodiscard]] virtual int GetSelectionMark() const = 0;
    virtual void DeleteAllRows() = 0;
    // Fits every column to its contents and title; nothing when the list has no rows.
    void AutoSizeColumns() override = 0;
    virtual void SetColumnWidth(int column, int width) = 0;
    // Sorts by one column's texts (only their first 49 bytes compare), then renumbers every
    // row's item data to its new position.
    virtual void SortByColumn(int column, bool numeric, bool ascending) = 0;
};

}  // namespace lexinor
