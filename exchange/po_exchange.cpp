#include "exchange/po_exchange.h"

#include "exchange/name_index.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

using common::CodePageToUtf8;
using common::ContentSink;
using common::ConvertResult;
using common::ConvertStatus;
using common::DescribeRefusedCharacter;
using common::Utf8ToCodePage;

namespace lexinor {
namespace {

using Converter = ConvertResult (*)(std::string_view, unsigned, std::string&);

// Texts, each followed by a zero byte, converted at once. On failure, failed is the index of the
// text refused.
ConvertResult ConvertJoined(Converter convert, std::string_view joined, unsigned codePage,
                            std::string& buffer, std::size_t& failed) {
    buffer.clear();
    if (joined.empty()) {
        return {};
    }
    const ConvertResult r = convert(joined, codePage, buffer);
    if (!r.ok()) {
        const auto at = joined.begin() + static_cast<std::ptrdiff_t>(r.position);
        failed = static_cast<std::size_t>(std::count(joined.begin(), at, '\0'));
    }
    return r;
}

// Many texts converted in one call of the platform's converter (a call per text costs far more
// than the conversion): joined by zero bytes, which no text holds and which convert to
// themselves, and split again.
class JoinedTexts {
public:
    void Clear() { joined_.clear(); }

    // Clear keeps the room for the next texts; this gives it back.
    void Release() { std::string().swap(joined_); }

    void Add(std::string_view text) {
        joined_.append(text);
        joined_.push_back('\0');
    }

    // buffer receives the converted texts, each followed by a zero byte. On failure, failed is
    // the index of the text refused.
    ConvertResult Convert(Converter convert, unsigned codePage, std::string& buffer,
                          std::size_t& failed) const {
        return ConvertJoined(convert, joined_, codePage, buffer, failed);
    }

private:
    std::string joined_;
};

// The texts of a converted buffer, one by one in their order.
class SplitTexts {
public:
    explicit SplitTexts(std::string_view buffer) : rest_(buffer) {}

    std::string_view Next() {
        const std::size_t zero = rest_.find('\0');
        const std::string_view text = rest_.substr(0, zero);
        rest_.remove_prefix(zero + 1);
        return text;
    }

private:
    std::string_view rest_;
};

}  // namespace

NameList PoContextsOf(const TextRows& list) {
    NameList labels;
    const int rows = list.GetRowCount();
    labels.Reserve(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        labels.Add(list.GetCellText(kColumnLabel, r));
    }
    return UniqueNames(std::move(labels));
}

PoExportResult WritePoExport(const TextRows& list, const PoExportRequest& request,
                             ContentSink& sink) {
    PoExportResult result;
    std::string contextBuffer;
    std::size_t failed = 0;
    std::size_t rows = 0;
    ConvertResult r;
    {
        // The label names are shown as they are and converted like the texts.
        NameList contexts = PoContextsOf(list);
        rows = contexts.size();
        r = ConvertJoined(CodePageToUtf8, contexts.Joined(), request.codePage, contextBuffer,
                          failed);
    }
    auto hasSource = [&](std::size_t k) {
        return !request.sources || (k < request.sources->size() && (*request.sources)[k]);
    };
    auto fail = [&](std::size_t row, bool inSource, const ConvertResult& conversion) {
        result.ok = false;
        result.failedRow = static_cast<int>(row);
        result.failedInSource = inSource;
        result.conversion = conversion;
        result.lineFeedMismatches.clear();
        return result;
    };

    if (!r.ok()) {
        return fail(failed, false, r);
    }
    std::string sourceBuffer;
    std::string textBuffer;
    // Sources and texts are converted and written a block of rows at a time, in buffers that
    // stay small and are reused. A source refused anywhere is reported before a text: once a
    // text is refused, only the sources of the later rows are still converted.
    constexpr std::size_t kBlock = 4096;
    const bool withTexts = !request.pot || !request.sources;
    // The messages go to the sink some at a time, from a buffer small enough to stay in the
    // cache and be reused.
    constexpr std::size_t kPiece = std::size_t{1} << 16;
    PoWriter writer(request.header, kPiece);
    const bool checkOnly = sink.Discards();
    uint64_t written = 0;
    const auto handOn = [&] {
        written += writer.Pending().size();
        sink.Append(writer.Pending());
        writer.ClearPending();
    };
    SplitTexts utf8Contexts(contextBuffer);
    JoinedTexts sources;
    JoinedTexts texts;
    std::optional<std::pair<std::size_t, ConvertResult>> textRefused;
    PoOutMessage m;
    for (std::size_t first = 0; first < rows; first += kBlock) {
        const std::size_t end = std::min(rows, first + kBlock);
        if (request.sources) {
            sources.Clear();
            for (std::size_t k = first; k < end; ++k) {
                sources.Add(hasSource(k) ? *(*request.sources)[k] : std::string_view());
            }
            r = sources.Convert(CodePageToUtf8, request.codePage, sourceBuffer, failed);
            if (!r.ok()) {
                return fail(first + failed, true, r);
            }
        }
        if (textRefused) {
            continue;
        }
        if (withTexts) {
            texts.Clear();
            for (std::size_t k = first; k < end; ++k) {
                texts.Add(list.GetCellText(kColumnValue, static_cast<int>(k)));
            }
            r = texts.Convert(CodePageToUtf8, request.codePage, textBuffer, failed);
            if (!r.ok()) {
                textRefused.emplace(first + failed, r);
                continue;
            }
        }
        SplitTexts utf8Sources(sourceBuffer);
        SplitTexts utf8Texts(textBuffer);
        for (std::size_t k = first; k < end; ++k) {
            m.context = utf8Contexts.Next();
            const std::string_view text = withTexts ? utf8Texts.Next() : std::string_view();
            m.source = request.sources ? utf8Sources.Next() : text;
            m.translation = request.pot ? std::string_view() : text;
            if (request.emptyWhereSource && request.sources && hasSource(k) &&
                m.translation == m.source) {
                m.translation = std::string_view();
            }
            if (!PoLineFeedsAgree(m.source, m.translation)) {
                result.lineFeedMismatches.push_back(static_cast<int>(k));
            }
            if (checkOnly) {
                continue;
            }
            const std::string id = list.GetCellText(kColumnId, static_cast<int>(k));
            m.comment = "ID " + id;
            if (!request.referenceFile.empty()) {
                m.reference = request.referenceFile + ":" + id;
            }
            if (!hasSource(k)) {
                m.comment += "; not in the original";
            }
            writer.Add(m);
            if (writer.Pending().size() >= kPiece) {
                handOn();
            }
        }
        if (first == 0 && end < rows) {
            // The first block tells about how large the whole file will be.
            const uint64_t perRow = (written + writer.Pending().size()) / end + 1;
            sink.ExpectSize(perRow * rows + perRow * rows / 8);
        }
    }
    if (textRefused) {
        return fail(textRefused->first, false, textRefused->second);
    }
    handOn();
    return result;
}

// The planning's state while the file's pieces arrive.
class PoImportPlanner::Work {
public:
    Work(const TextRows& list, const PoImportRequest& request, std::size_t expectedBytes)
        : list_(list),
          request_(request),
          rowCount_(static_cast<std::size_t>(list.GetRowCount())),
          reader_([this](const PoMessage& m) { Meet(m); }) {
        ConvertContexts();
        lineOfRow_.assign(rowCount_, 0);
        // Room for a change per row and for texts as long as the file (a converted msgstr is
        // never longer than its escaped UTF-8): room never touched is not resident, and growing
        // would hold the changes twice at its last step.
        plan_.changes.reserve(rowCount_);
        plan_.texts.reserve(expectedBytes);
    }

    void Add(std::span<const uint8_t> piece) { reader_.Add(piece); }

    PoImportPlan Finish() {
        const PoReadResult read = reader_.Finish();
        if (!read.ok) {
            PoImportPlan failed;
            failed.ok = false;
            failed.errorLine = read.errorLine;
            failed.error = read.error;
            return failed;
        }
        ConvertTaken();
        if (refused_) {
            const ConvertResult& r = *refused_;
            PoImportPlan failed;
            failed.ok = false;
            failed.errorLine = refusedLine_;
            failed.error = "ID " + list_.GetCellText(kColumnId, refusedRow_) + ": " +
                           (r.status == ConvertStatus::InvalidUtf8
                                ? std::string("the msgstr is not UTF-8")
                                : DescribeRefusedCharacter(r, true) + " is not in code page " +
                                      std::to_string(request_.codePage));
            return failed;
        }
        for (std::size_t k = 0; k < rowCount_; ++k) {
            if (lineOfRow_[k] == 0) {
                ++plan_.entriesWithoutMessage;
                if (plan_.firstRowWithoutMessage < 0) {
                    plan_.firstRowWithoutMessage = static_cast<int>(k);
                }
            }
        }
        return std::move(plan_);
    }

private:
    // What is taken is converted a block at a time, in buffers that stay small and are reused.
    static constexpr std::size_t kBlock = 4096;

    // The PO file's contexts are UTF-8.
    void ConvertContexts() {
        const NameList contexts = PoContextsOf(list_);
        std::size_t failed = 0;
        if (ConvertJoined(CodePageToUtf8, contexts.Joined(), request_.codePage, contextBuffer_,
                          failed)
                .ok()) {
            nextContext_ = NameAt(0);
            return;
        }
        // A name the code page cannot give in UTF-8 is no message's msgctxt; the others are.
        oneByOne_.assign(contexts.size(), std::string());
        utf8Contexts_.assign(contexts.size(), std::string_view());
        for (std::size_t k = 0; k < contexts.size(); ++k) {
            if (CodePageToUtf8(contexts[k], request_.codePage, oneByOne_[k]).ok()) {
                utf8Contexts_[k] = oneByOne_[k];
            } else {
                // Zero bytes never reach a msgctxt, so this name is met by none.
                utf8Contexts_[k] = std::string_view("\0", 1);
            }
        }
    }

    // The name that begins at pos in the joined names.
    std::string_view NameAt(std::size_t pos) const {
        const std::string_view names(contextBuffer_);
        return names.substr(pos, names.find('\0', pos) - pos);
    }

    // The contexts are unique, so a row whose context matches is the row. A file in the list's
    // order (as exported) meets each row right after the previous one, whose name is read
    // straight from the joined names; a view per name and the index are built only for a file
    // that is not.
    std::size_t RowOf(const std::string& context) {
        if (nextRow_ < rowCount_) {
            if (!utf8Contexts_.empty()) {
                if (utf8Contexts_[nextRow_] == context) {
                    return nextRow_++;
                }
            } else if (nextContext_ == context) {
                nextContext_ = NameAt(static_cast<std::size_t>(
                    nextContext_.data() + nextContext_.size() + 1 - contextBuffer_.data()));
                return nextRow_++;
            }
        }
        if (!index_) {
            if (utf8Contexts_.empty()) {
                utf8Contexts_.reserve(rowCount_);
                SplitTexts split(contextBuffer_);
                for (std::size_t k = 0; k < rowCount_; ++k) {
                    utf8Contexts_.push_back(split.Next());
                }
            }
            index_.emplace(utf8Contexts_);
            index_->InsertAll();
        }
        const std::size_t at = index_->Find(context);
        if (at != kNoName) {
            nextRow_ = at + 1;
        }
        return at;
    }

    void NotUsed(PoUnused why, const PoMessage& m, std::size_t firstLine) {
        ++plan_.messagesNotUsed;
        if (plan_.firstUnused == PoUnused::None) {
            plan_.firstUnused = why;
            plan_.firstUnusedLine = m.line;
            plan_.firstUnusedContext = m.context.value_or("");
            plan_.firstUnusedFirstLine = firstLine;
        }
    }

    // Each message is met as soon as it is read: its msgstr is taken for the entry's row.
    void Meet(const PoMessage& m) {
        if (!m.context) {
            NotUsed(PoUnused::NoContext, m, 0);
            return;
        }
        const std::size_t at = RowOf(*m.context);
        if (at == kNoName) {
            NotUsed(PoUnused::UnknownContext, m, 0);
            return;
        }
        if (lineOfRow_[at] != 0) {
            NotUsed(PoUnused::Duplicate, m, lineOfRow_[at]);
            return;
        }
        lineOfRow_[at] = m.line;
        ++plan_.messagesUsed;
        if (m.fuzzy && !request_.useFuzzy) {
            ++plan_.fuzzySkipped;
            return;
        }
        if (m.str.empty()) {
            ++plan_.emptyKept;
            return;
        }
        translations_.Add(m.str);
        takenRows_.push_back(static_cast<int>(at));
        takenLines_.push_back(m.line);
        if (takenRows_.size() == kBlock) {
            ConvertTaken();
        }
    }

    // The first text refused is reported only once the whole file has been read, as a file
    // that cannot be read is reported first.
    void ConvertTaken() {
        if (!refused_) {
            std::size_t failed = 0;
            const ConvertResult r =
                translations_.Convert(Utf8ToCodePage, request_.codePage, convertedBuffer_, failed);
            if (!r.ok()) {
                refused_ = r;
                refusedRow_ = takenRows_[failed];
                refusedLine_ = takenLines_[failed];
            } else {
                SplitTexts converted(convertedBuffer_);
                for (const int row : takenRows_) {
                    const std::string_view text = converted.Next();
                    if (text != list_.GetCellText(kColumnValue, row)) {
                        plan_.texts += text;
                        plan_.changes.push_back({row, plan_.texts.size()});
                    }
                }
            }
        }
        translations_.Clear();
        takenRows_.clear();
        takenLines_.clear();
    }

    const TextRows& list_;
    const PoImportRequest request_;
    const std::size_t rowCount_;
    std::string contextBuffer_;
    std::vector<std::string> oneByOne_;
    std::vector<std::string_view> utf8Contexts_;  // empty until needed
    std::string_view nextContext_;                // nextRow_'s, while utf8Contexts_ is empty
    std::optional<NameIndex<std::vector<std::string_view>>> index_;
    std::size_t nextRow_ = 0;
    std::vector<std::size_t> lineOfRow_;
    JoinedTexts translations_;
    std::vector<int> takenRows_;
    std::vector<std::size_t> takenLines_;
    std::string convertedBuffer_;
    std::optional<ConvertResult> refused_;
    int refusedRow_ = -1;
    std::size_t refusedLine_ = 0;
    PoImportPlan plan_;
    PoPieceReader reader_;
};

PoImportPlanner::PoImportPlanner(const TextRows& list, const PoImportRequest& request,
                                 std::size_t expectedBytes)
    : work_(std::make_unique<Work>(list, request, expectedBytes)) {}

PoImportPlanner::~PoImportPlanner() = default;

void PoImportPlanner::Add(std::span<const uint8_t> piece) {
    work_->Add(piece);
}

PoImportPlan PoImportPlanner::Finish() {
    return work_->Finish();
}

void ApplyPoImport(TextRows& list, PoImportPlan plan) {
    std::vector<CellText> cells;
    cells.reserve(plan.changes.size());
    for (std::size_t k = 0; k < plan.changes.size(); ++k) {
        cells.push_back({plan.changes[k].row, plan.TextOf(k)});
    }
    std::vector<PoTextChange>().swap(plan.changes);
    list.SetRedraw(false);
    list.SetCellTexts(kColumnValue, cells);
    list.SetRedraw(true);
}

}  // namespace lexinor
