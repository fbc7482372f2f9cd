/*
 * Packs the three cells of a row end to end into blocks that Reserve hands out front to back, and
 * counts bytes written against bytes in use. SetCell edits the row at the end of the open block in
 * place or has MoveWith write a new copy, after which CompactIfWasteful may rebuild everything
 * through the copy constructor. SetCells can do the rewriting in bulk, one old block at a time.
 * Sort moves only the row records, so pointers to the texts survive it.
 */
#include "editor/entry_rows.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <numeric>

namespace lexinor {
namespace {

// Also scales two limits: a row above 256 KiB that does not fit the open block gets its own, and
// compaction waits for at least 4 MiB of waste.
constexpr std::size_t kBlockSize = std::size_t{1} << 20;

}  // namespace

EntryRows::EntryRows(const EntryRows& other) {
    *this = other;
}

EntryRows& EntryRows::operator=(const EntryRows& other) {
    if (this == &other) {
        return *this;
    }
    // Filling a separate object first means that an allocation that throws leaves the target
    // untouched. Compaction goes through here as well and gets the same guarantee.
    EntryRows copy;
    for (const Row& row : other.rows_) {
        Row& added = copy.rows_.emplace_back(row);
        const std::size_t total = Total(row);
        // The copied record still points into the other object's blocks, so its pointer must be
        // replaced here. A row whose cells are all empty gets null.
        added.text = copy.Reserve(total);
        if (total > 0) {
            std::memcpy(added.text, row.text, total);
        }
    }
    copy.tail_ = nullptr;
    *this = std::move(copy);
    return *this;
}

std::size_t EntryRows::Total(const Row& row) {
    return std::size_t{row.length[0]} + row.length[1] + row.length[2];
}

// Lengths 3, 5 and 2 put column 2 at offset 8, right behind the first two cells.
std::size_t EntryRows::Offset(const Row& row, std::size_t column) {
    std::size_t offset = 0;
    for (std::size_t c = 0; c < column; ++c) {
        offset += row.length[c];
    }
    return offset;
}

char* EntryRows::Reserve(std::size_t size) {
    if (size == 0) {
        return nullptr;
    }
    storedBytes_ += size;
    liveBytes_ += size;
    if (size > room_) {
        // A row larger than a quarter block gets a block of its own; the open block stays open.
        if (size > kBlockSize / 4) {
            blocks_.push_back(std::make_unique<char[]>(size));
            // Leaves tail_ alone, so a row in its own block never counts as the tail and moves
            // when it is next rewritten.
            return blocks_.back().get();
        }
        // The rest of the previous open block is given up and not counted as waste: with 100 bytes
        // left, a 300-byte row starts a new block.
        blocks_.push_back(std::make_unique<char[]>(kBlockSize));
        free_ = blocks_.back().get();
        room_ = kBlockSize;
    }
    char* at = free_;
    free_ += size;
    room_ -= size;
    tail_ = at;
    return at;
}

void EntryRows::CompactIfWasteful() {
    const std::size_t waste = storedBytes_ - liveBytes_;
    // Both conditions must hold. With 10 MiB stored and 5 live, the 5 MiB of waste triggers a
    // rebuild; with 20 stored and 13 live, 7 MiB is less than the live texts and nothing moves.
    // Each rebuild is thus paid for by at least as many wasted bytes as it copies.
    if (waste < 4 * kBlockSize || waste < liveBytes_) {
        return;
    }
    *this = EntryRows(*this);
}

// Cells of a file's size come from files below 2 GB, so a length fits 32 bits.
void EntryRows::Insert(std::string_view text, int position) {
    const int at = (position < 0 || position > Count()) ? Count() : position;
    Row row;
    row.text = Reserve(text.size());
    if (!text.empty()) {
        std::memcpy(row.text, text.data(), text.size());
    }
    row.length[kColumnId] = static_cast<uint32_t>(text.size());
    // Keeps the position asked for, not the one used: position 9 in a list of 3 rows appends at 3
    // with item data 9. Sort finds cells through this value, so callers that sort must pass the
    // real position.
    row.itemData = position;
    if (at == Count()) {
        rows_.push_back(row);
    } else {
        rows_.insert(rows_.begin() + at, row);
    }
}

void EntryRows::SetCell(int column, int row, std::string_view text) {
    if (!Has(column, row)) {
        return;
    }
    Row& target = rows_[static_cast<std::size_t>(row)];
    const auto c = static_cast<std::size_t>(column);
    const std::size_t total = Total(target);
    const std::size_t before = Offset(target, c);
    const std::size_t old = target.length[c];
    const std::size_t after = total - before - old;
    const std::size_t grown = total - old + text.size();
    // In-place editing needs the row to end exactly at free_, so that growing overwrites no other
    // row, and any extra bytes must fit the room left. The row is recognised by its address, not
    // its index, so this still works after a sort.
    const bool atTail = target.text != nullptr && target.text == tail_ &&
                        target.text + total == free_ && (grown <= total || grown - total <= room_);
    if (atTail) {
        // The following cells shift first, since a longer text would overwrite them; memmove is
        // needed because the ranges can overlap. Replacing a 2-byte cell by 5 bytes moves them 3
        // bytes up.
        std::memmove(target.text + before + text.size(), target.text + before + old, after);
        if (!text.empty()) {
            std::memcpy(target.text + before, text.data(), text.size());
        }
        free_ = target.text + grown;
        // Adding total before subtracting grown keeps the unsigned result from passing below zero
        // when the row grows.
        room_ = room_ + total - grown;
        storedBytes_ = storedBytes_ + grown - total;
        liveBytes_ = liveBytes_ + grown - total;
    } else {
        // The old bytes stop being live but stay in storedBytes_, which makes them waste; Reserve
        // then counts the whole new row.
        liveBytes_ -= total;
        MoveWith(target, c, text);
    }
    target.length[c] = static_cast<uint32_t>(text.size());
    CompactIfWasteful();
}

// Reads the old lengths and leaves them unchanged, so the caller must store the new length of the
// column afterwards. The old cells stay readable throughout, because Reserve adds blocks without
// moving existing ones.
void EntryRows::MoveWith(Row& target, std::size_t column, std::string_view text) {
    const std::size_t total = Total(target);
    const std::size_t before = Offset(target, column);
    const std::size_t old = target.length[column];
    const std::size_t after = total - before - old;
    char* cells = Reserve(total - old + text.size());
    if (cells != nullptr) {
        if (before > 0) {
            std::memcpy(cells, target.text, before);
        }
        if (!text.empty()) {
            std::memcpy(cells + before, text.data(), text.size());
        }
        if (after > 0) {
            std::memcpy(cells + before + text.size(), target.text + before + old, after);
        }
    }
    target.text = cells;
}

void EntryRows::SetCells(int column, std::span<const CellText> cells) {
    const std::size_t n = rows_.size();
    // Few changes are cheaper one by one: with 800 rows the bulk path starts at 101 cells. An
    // invalid column also lands here, where SetCell ignores it.
    if (column < 0 || column >= kColumnCount || cells.size() < n / 8 + 1) {
        for (const CellText& cell : cells) {
            SetCell(column, cell.row, cell.Text());
        }
        return;
    }
    const auto c = static_cast<std::size_t>(column);
    constexpr uint32_t kNone = UINT32_MAX;

    // The rows grouped by the block that holds their cells (rows without cells last).
    std::vector<uint32_t> byAddress(blocks_.size());
    std::iota(byAddress.begin(), byAddress.end(), 0u);
    // The built-in < gives no dependable order for pointers into separate allocations; std::less
    // does.
    const std::less<const char*> below;
    std::sort(byAddress.begin(), byAddress.end(),
              [&](uint32_t x, uint32_t y) { return below(blocks_[x].get(), blocks_[y].get()); });
    const std::size_t groups = blocks_.size() + 1;
    std::vector<uint32_t> order(n);
    std::vector<std::size_t> groupStart(groups + 1, 0);
    {
        std::vector<uint32_t> blockOf(n);
        for (std::size_t r = 0; r < n; ++r) {
            const char* text = rows_[r].text;
            if (text == nullptr) {
                blockOf[r] = static_cast<uint32_t>(groups - 1);
            } else {
                // The block with the last start at or below the cells.
                const auto it = std::upper_bound(
                    byAddress.begin(), byAddress.end(), text,
                    [&](const char* at, uint32_t b) { return below(at, blocks_[b].get()); });
                blockOf[r] = *(it - 1);
            }
            // A counting sort: sizes go one slot up, so the running sum turns them into start
            // positions. Four rows in blocks 0, 1, 0 and none, with two blocks, give starts 0, 2,
            // 3, 4 and the order 0, 2, 1, 3.
            ++groupStart[blockOf[r] + 1];
        }
        std::partial_sum(groupStart.begin(), groupStart.end(), groupStart.begin());
        std::vector<std::size_t> next(groupStart.begin(), groupStart.end() - 1);
        for (std::size_t r = 0; r < n; ++r) {
            order[next[blockOf[r]]++] = static_cast<uint32_t>(r);
        }
    }
    std::vector<uint32_t> changeOf(n, kNone);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const int row = cells[i].row;
        if (row >= 0 && static_cast<std::size_t>(row) < n) {
            // A later change for the same row overwrites the earlier index, and rows out of range
            // are dropped.
            changeOf[static_cast<std::size_t>(row)] = static_cast<uint32_t>(i);
        }
    }

    std::vector<std::unique_ptr<char[]>> old = std::move(blocks_);
    blocks_.clear();
    // Room to take the old blocks back should the rows run out of room part-way.
    blocks_.reserve(2 * old.size() + 8);
    free_ = nullptr;
    room_ = 0;
    tail_ = nullptr;
    storedBytes_ = 0;
    liveBytes_ = 0;
    std::size_t moved = 0;
    try {
        for (std::size_t g = 0; g < groups; ++g) {
            for (; moved < groupStart[g + 1]; ++moved) {
                const std::size_t r = order[moved];
                Row& target = rows_[r];
                const uint32_t change = changeOf[r];
                // An unchanged cell is read from its old block, which is still alive because it is
                // freed only after its whole group has moved.
                const std::string_view text =
                    change == kNone ? Cell(column, static_cast<int>(r)) : cells[change].Text();
                MoveWith(target, c, text);
                target.length[c] = static_cast<uint32_t>(text.size());
            }
            // Group numbers are the old block indexes; the last group holds the rows without cells
            // and has no block to free.
            if (g < old.size()) {
                old[g].reset();
            }
        }
    } catch (...) {
        // Out of room part-way: the rows not yet moved keep their blocks.
        for (; moved < n; ++moved) {
            const std::size_t total = Total(rows_[order[moved]]);
            storedBytes_ += total;
            liveBytes_ += total;
        }
        // Rows already moved point into new blocks and the others into old ones, so blocks_ must
        // own both kinds before the exception leaves. The moved rows keep their new texts.
        for (auto& block : old) {
            if (block) {
                blocks_.push_back(std::move(block));
            }
        }
        tail_ = nullptr;
        throw;
    }
    tail_ = nullptr;
}

std::string_view EntryRows::Cell(int column, int row) const {
    if (!Has(column, row)) {
        return {};
    }
    const Row& source = rows_[static_cast<std::size_t>(row)];
    const auto c = static_cast<std::size_t>(column);
    if (source.length[c] == 0) {
        return {};
    }
    return std::string_view(source.text + Offset(source, c), source.length[c]);
}

int32_t EntryRows::ItemData(int row) const {
    return row >= 0 && row < Count() ? rows_[static_cast<std::size_t>(row)].itemData : 0;
}

void EntryRows::Clear() {
    *this = EntryRows();
}

std::vector<int> EntryRows::Sort(int column, bool numeric, bool ascending,
                                 LeadBytePredicate isLeadByte) {
    const SortKind kind = numeric
                              ? (ascending ? SortKind::NumberAscending : SortKind::NumberDescending)
                              : (ascending ? SortKind::TextAscending : SortKind::TextDescending);
    // The comparison reaches a row's cell through its item data, as the control's callback
    // does; between sorts the item data equals the row's position.
    const std::size_t n = rows_.size();
    // The keys are views into the blocks, not copies; they stay valid because sorting moves no
    // text.
    std::vector<std::string_view> keys(numeric ? 0 : n);
    std::vector<int32_t> numbers(numeric ? n : 0);
    for (std::size_t r = 0; r < n; ++r) {
        const std::string_view key = CompareView(Cell(column, rows_[r].itemData));
        if (numeric) {
            numbers[r] = ParseCellNumber(key);
        } else {
            keys[r] = key;
        }
    }
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    // Numbers compare by value; a 32-bit difference would wrap for values far apart and give
    // the sort an order that is not one.
    auto less = [&](int x, int y) {
        const auto i = static_cast<std::size_t>(x);
        const auto j = static_cast<std::size_t>(y);
        if (numeric) {
            // Descending swaps the operands instead of negating the result, so equal numbers still
            // compare as not less and keep their order.
            return ascending ? numbers[i] < numbers[j] : numbers[j] < numbers[i];
        }
        return CompareRowTexts(keys[i], keys[j], static_cast<int32_t>(kind), isLeadByte) < 0;
    };
    std::stable_sort(order.begin(), order.end(), less);

    // The rows move in place, cycle by cycle: a second sequence of them would stay allocated
    // in the heap long after it was freed.
    std::vector<bool> placed(n, false);
    for (std::size_t start = 0; start < n; ++start) {
        if (placed[start]) {
            continue;
        }
        // order[at] names the old position of the row that belongs at at. For order 2, 0, 1 the
        // first row is set aside, row 2 goes to 0, row 1 to 2, and the saved row closes the cycle
        // at 1.
        const Row first = rows_[start];
        std::size_t at = start;
        for (;;) {
            placed[at] = true;
            const auto from = static_cast<std::size_t>(order[at]);
            if (from == start) {
                rows_[at] = first;
                break;
            }
            rows_[at] = rows_[from];
            at = from;
        }
    }
    for (std::size_t r = 0; r < n; ++r) {
        rows_[r].itemData = static_cast<int32_t>(r);
    }
    return order;
}

}  // namespace lexinor
