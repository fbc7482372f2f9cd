#include "editor/entry_rows.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace lexinor {
namespace {

constexpr std::size_t kBlockSize = std::size_t{1} << 20;

}  // namespace

EntryRows::EntryRows(const EntryRows& other) {
    *this = other;
}

EntryRows& EntryRows::operator=(const EntryRows& other) {
    if (this == &other) {
        return *this;
    }
    EntryRows copy;
    for (const Row& row : other.rows_) {
        Row& added = copy.rows_.emplace_back();
        added.itemData = row.itemData;
        for (std::size_t c = 0; c < row.text.size(); ++c) {
            const std::string_view text(row.text[c] ? row.text[c] : "", row.length[c]);
            added.text[c] = copy.Store(text);
            added.length[c] = row.length[c];
        }
    }
    *this = std::move(copy);
    return *this;
}

// Cells of a file's size come from files below 2 GB, so a length fits 32 bits.
const char* EntryRows::Store(std::string_view text) {
    if (text.empty()) {
        return nullptr;
    }
    if (text.size() > room_) {
        // A text larger than a block gets a block of its own; the current block stays open.
        if (text.size() > kBlockSize / 4) {
            blocks_.push_back(std::make_unique<char[]>(text.size()));
            char* at = blocks_.back().get();
            std::memcpy(at, text.data(), text.size());
            storedBytes_ += text.size();
            liveBytes_ += text.size();
            return at;
        }
        blocks_.push_back(std::make_unique<char[]>(kBlockSize));
        free_ = blocks_.back().get();
        room_ = kBlockSize;
    }
    char* at = free_;
    std::memcpy(at, text.data(), text.size());
    free_ += text.size();
    room_ -= text.size();
    storedBytes_ += text.size();
    liveBytes_ += text.size();
    return at;
}

void EntryRows::CompactIfWasteful() {
    const std::size_t waste = storedBytes_ - liveBytes_;
    if (waste < 4 * kBlockSize || waste < liveBytes_) {
        return;
    }
    *this = EntryRows(*this);
}

void EntryRows::Insert(std::string_view text, int position) {
    const int at = (position < 0 || position > Count()) ? Count() : position;
    Row row;
    row.text[kColumnId] = Store(text);
    row.length[kColumnId] = static_cast<uint32_t>(text.size());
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
    liveBytes_ -= target.length[c];
    target.text[c] = Store(text);
    target.length[c] = static_cast<uint32_t>(text.size());
    CompactIfWasteful();
}

std::string_view EntryRows::Cell(int column, int row) const {
    if (!Has(column, row)) {
        return {};
    }
    const Row& source = rows_[static_cast<std::size_t>(row)];
    const auto c = static_cast<std::size_t>(column);
    return source.text[c] ? std::string_view(source.text[c], source.length[c]) : std::string_view();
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
            return ascending ? numbers[i] < numbers[j] : numbers[j] < numbers[i];
        }
        return CompareRowTexts(keys[i], keys[j], static_cast<int32_t>(kind), isLeadByte) < 0;
    };
    std::stable_sort(order.begin(), order.end(), less);

    std::deque<Row> sorted;
    for (const int r : order) {
        sorted.push_back(rows_[static_cast<std::size_t>(r)]);
        sorted.back().itemData = static_cast<int32_t>(sorted.size() - 1);
    }
    rows_ = std::move(sorted);
    return order;
}

}  // namespace lexinor
