// CTextBuffer: many replacements within one line as one change.

#include <algorithm>
#include <limits>

#include "buffer/textbuffer.h"

bool CTextBuffer::ReplaceInLine(CTextBufferView* sourceView, int line,
                                const std::vector<std::int32_t>& starts, std::int32_t length,
                                std::u16string_view with) {
    if (readOnly_ || line < 0 || line >= lines_.Size() || length <= 0 ||
        with.find(u'\r') != std::u16string_view::npos) {
        return false;
    }
    if (starts.empty()) {
        return true;
    }
    const LineRecord& target = lines_[line];
    const std::int32_t lineLength = target.Length;
    std::int32_t next = 0;  // the first unit the next range may start at
    for (std::int32_t s : starts) {
        if (s < next || s > lineLength - length) {
            return false;
        }
        next = s + length;
    }
    const auto newLength = static_cast<std::int32_t>(with.size());
    const std::int32_t first = starts.front();
    const std::int32_t lastEnd = starts.back() + length;
    // A single-byte line is read through a widened copy; the replaced line
    // goes to storage of units of its own.
    static thread_local std::u16string wide;
    const char16_t* chars = LineTextIn(line, wide).data();

    // The line from the first range on, rebuilt in one pass, in storage kept
    // from line to line.
    static thread_local std::u16string rebuilt;
    rebuilt.clear();
    for (std::size_t i = 0; i < starts.size(); ++i) {
        rebuilt.append(with);
        const std::int32_t end = starts[i] + length;
        if (i + 1 < starts.size())
            rebuilt.append(chars + end, chars + starts[i + 1]);
    }
    rebuilt.append(chars + lastEnd, chars + lineLength);
    // Everything that allocates comes first, so that out of memory leaves the
    // line and the history as they were: room for the record and for the
    // line (which may move it, so its units are read again after).
    ReserveUndoRecords(1);
    lines_.ReserveText(lines_[line], std::int64_t{first} + std::int64_t(rebuilt.size()));
    chars = lines_[line].Units();
    // Recorded as what was replaced where: undo and redo then cost one pass
    // over each line, however many ranges it had, and a Replace All's
    // history costs about what it changed.
    const bool ownGroup = !inUndoGroup_;
    if (ownGroup) {
        OpenUndoGroup(false);
    }
    RecordReplacement(line, starts, length, with, chars);
    if (ownGroup) {
        CloseUndoGroup();
    }
    LineRecord& record = lines_[line];
    record.Length = first;
    lines_.AppendText(record, rebuilt.data(), static_cast<std::int32_t>(rebuilt.size()));
    if (rebuilt.capacity() > (std::size_t{1} << 20)) {
        std::u16string().swap(rebuilt);  // a long line's storage is not kept
    }
    if (wide.capacity() > (std::size_t{1} << 20)) {
        std::u16string().swap(wide);
    }

    const ReplacementContext context(line, starts, length, newLength);
    NotifyViews(sourceView, &context, HINT_LENGTHS | HINT_SINGLELINE, line);
    if (!modified_) {
        SetModifiedState(true);
    }
    ThrowIfNotifyFailed();
    return true;
}

namespace {

// Where the header of a replacement record's Breaks ends; see UNDO_REPLACEMENT.
constexpr std::size_t kReplacedLength = 0;
constexpr std::size_t kNewLength = 1;
constexpr std::size_t kEachKept = 2;
constexpr std::size_t kRanges = 3;
constexpr std::size_t kHeader = 4;

}  // namespace

namespace {

// Room for `size` elements, grown geometrically so that a record that grows
// line by line stays linear; it may throw before anything is added.
template <typename Container>
void RoomFor(Container& c, std::size_t size) {
    if (size > c.capacity())
        c.reserve(std::max(size, c.capacity() * 2));
}

}  // namespace

void CTextBuffer::RecordReplacement(int line, const std::vector<std::int32_t>& starts,
                                    std::int32_t length, std::u16string_view with,
                                    const char16_t* chars) {
    const auto count = static_cast<std::int32_t>(starts.size());
    const std::u16string_view firstText(chars + starts.front(), static_cast<std::size_t>(length));
    bool allSame = true;
    for (std::int32_t s : starts) {
        allSame = allSame && std::u16string_view(chars + s, firstText.size()) == firstText;
    }
    const auto appendLine = [&](std::vector<std::int32_t>& data) {
        data.push_back(count);
        data.push_back(line);
        data.insert(data.end(), starts.begin(), starts.end());
        data.push_back(count);
        data[kRanges] += count;
    };
    const std::size_t lineEntry = starts.size() + 3;
    const auto replaced = static_cast<std::size_t>(length);
    UndoRecord* record = nullptr;
    if (inUndoGroup_ && !groupStartPending_ && !undoRecords_.empty() &&
        undoPosition_ == static_cast<int>(undoRecords_.size()) && savedPosition_ != undoPosition_) {
        UndoRecord& last = undoRecords_.back();
        if ((last.Kind & UNDO_REPLACEMENT) != 0 && last.Breaks[kReplacedLength] == length &&
            std::u16string_view(last.Text).substr(0, with.size()) == with &&
            last.Breaks[kNewLength] == static_cast<std::int32_t>(with.size()) &&
            last.Breaks[kRanges] <= std::numeric_limits<std::int32_t>::max() - count) {
            record = &last;
        }
    }
    if (record == nullptr) {
        // A record of its own, made whole before it joins the history.
        std::u16string text(with);
        std::vector<std::int32_t> data{length, static_cast<std::int32_t>(with.size()),
                                       allSame ? 0 : 1, 0};
        data.reserve(kHeader + lineEntry);
        if (allSame) {
            text += firstText;
        } else {
            text.reserve(with.size() + starts.size() * replaced);
            for (std::int32_t s : starts) {
                text.append(chars + s, replaced);
            }
        }
        appendLine(data);
        RecordChange(false, {starts.front(), line}, {starts.back() + length, line}, std::move(text),
                     std::move(data));
        undoRecords_.back().Kind |= UNDO_REPLACEMENT;
        return;
    }
    std::vector<std::int32_t>& data = record->Breaks;
    std::u16string& text = record->Text;
    // All the room first: out of memory leaves the record as it was.
    RoomFor(data, data.size() + lineEntry);
    if (data[kEachKept] == 0 &&
        !(allSame && std::u16string_view(text).substr(with.size()) == firstText)) {
        // From now on every replaced text is kept, the earlier ones too.
        const std::u16string_view once = std::u16string_view(text).substr(with.size());
        std::u16string each;
        each.reserve(with.size() +
                     (static_cast<std::size_t>(data[kRanges]) + starts.size()) * replaced);
        each = with;
        for (std::int32_t i = 0; i < data[kRanges]; ++i) {
            each += once;
        }
        text.swap(each);
        data[kEachKept] = 1;
    } else if (data[kEachKept] != 0) {
        RoomFor(text, text.size() + starts.size() * replaced);
    }
    if (data[kEachKept] != 0) {
        for (std::int32_t s : starts) {
            text.append(chars + s, replaced);
        }
    }
    appendLine(data);
}

void CTextBuffer::ApplyReplacement(const UndoRecord& r, bool undo, TextPos& caret) {
    const std::vector<std::int32_t>& data = r.Breaks;
    const std::int32_t length = data[kReplacedLength];
    const std::int32_t newLength = data[kNewLength];
    const bool eachKept = data[kEachKept] != 0;
    const std::u16string_view with = std::u16string_view(r.Text).substr(0, newLength);
    const std::int32_t delta = newLength - length;
    // The ranges as they stand in the line now, and the texts they become.
    const std::int32_t nowLength = undo ? newLength : length;
    // Calls visit(at, first) for the line whose count stands at data[at],
    // its first range being range number `first` of the record: last line
    // first for undo.
    const auto eachLine = [&](const auto& visit) {
        if (undo) {
            std::int32_t first = data[kRanges];
            for (std::size_t end = data.size(); end > kHeader;) {
                const std::int32_t count = data[end - 1];
                const std::size_t at = end - 1 - static_cast<std::size_t>(count) - 2;
                first -= count;
                visit(at, first);
                end = at;
            }
        } else {
            std::int32_t first = 0;
            for (std::size_t at = kHeader; at < data.size();) {
                const std::int32_t count = data[at];
                visit(at, first);
                first += count;
                at += static_cast<std::size_t>(count) + 3;
            }
        }
    };
    // Every allocation comes before the first line changes, so that out of
    // memory leaves all of them as they were: room for the longest rebuilt
    // part, and each line's room for its new length.
    std::size_t most = 0;
    eachLine([&](std::size_t at, std::int32_t) {
        const std::int32_t count = data[at];
        const int line = data[at + 1];
        const std::int64_t now = lines_[line].Length;
        const std::int64_t grown = now + std::int64_t{count} * (undo ? -delta : delta);
        most = std::max(most, static_cast<std::size_t>(grown));
        lines_.ReserveText(lines_[line], std::max(now, grown));
    });
    std::u16string rebuilt;
    rebuilt.reserve(most);
    std::vector<Piece> piece(1);
    eachLine([&](std::size_t at, std::int32_t first) {
        const std::int32_t count = data[at];
        const int line = data[at + 1];
        const std::int32_t* starts = data.data() + at + 2;
        auto now = [&](std::int32_t i) { return undo ? starts[i] + i * delta : starts[i]; };
        const char16_t* chars = lines_[line].Units();
        rebuilt.clear();
        for (std::int32_t i = 0; i < count; ++i) {
            if (!undo) {
                rebuilt.append(with);
            } else {
                const std::size_t k = eachKept ? static_cast<std::size_t>(first + i) : 0;
                rebuilt.append(
                    r.Text,
                    static_cast<std::size_t>(newLength) + k * static_cast<std::size_t>(length),
                    static_cast<std::size_t>(length));
            }
            if (i + 1 < count) {
                rebuilt.append(chars + now(i) + nowLength, chars + now(i + 1));
            }
        }
        const std::int32_t from = now(0);
        DeleteRaw(nullptr, line, from, line, now(count - 1) + nowLength);
        int endLine = 0;
        int endChar = 0;
        piece[0] = {0, static_cast<std::int32_t>(rebuilt.size())};
        InsertPieces(nullptr, line, from, rebuilt, piece, endLine, endChar);
        // Where the caret went when each line was its own deletion and
        // insertion: after the last old range of the first line (undo), after
        // the last new range of the last line (redo).
        caret = {undo ? starts[count - 1] + length : endChar, line};
    });
}
