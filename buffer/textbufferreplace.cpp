// CTextBuffer: many replacements within one line as one change.

#include <algorithm>
#include <cstring>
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
    // A single-byte line is read through a widened copy.
    static thread_local std::u16string wide;
    const char16_t* chars = LineTextIn(line, wide).data();

    // The new line, rebuilt in one pass, in storage kept from line to line.
    static thread_local std::u16string rebuilt;
    rebuilt.assign(chars, static_cast<std::size_t>(first));
    for (std::size_t i = 0; i < starts.size(); ++i) {
        rebuilt.append(with);
        const std::int32_t end = starts[i] + length;
        if (i + 1 < starts.size())
            rebuilt.append(chars + end, chars + starts[i + 1]);
    }
    rebuilt.append(chars + lastEnd, chars + lineLength);
    // Everything that allocates comes first, so that out of memory leaves the
    // line and the history as they were: room for the record, and the new
    // text, kept as compactly as a loaded line (a Replace All makes many).
    ReserveUndoRecords(1);
    LineRecord made = lines_.Prepare(rebuilt.data(), static_cast<std::int32_t>(rebuilt.size()));
    // Recorded as what was replaced where: undo and redo then cost one pass
    // over each line, however many ranges it had, and a Replace All's
    // history costs about what it changed.
    const bool ownGroup = !inUndoGroup_;
    if (ownGroup) {
        OpenUndoGroup(false);
    }
    try {
        RecordReplacement(line, starts, length, with, chars);
    } catch (...) {
        lines_.Discard(made);
        if (ownGroup) {
            CloseUndoGroup();
        }
        throw;
    }
    if (ownGroup) {
        CloseUndoGroup();
    }
    lines_.Install(lines_[line], made);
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
    // The texts the ranges become, as one run for `with` or the replaced
    // texts: a single-byte line stays one when they are all below 0x80.
    const std::u16string_view toTexts =
        undo ? std::u16string_view(r.Text).substr(static_cast<std::size_t>(newLength)) : with;
    const bool toSingleByte = LineArray::AllBelow80(toTexts.data(), toTexts.size());
    const std::int32_t toLength = undo ? length : newLength;
    // Where the line whose count stands at data[at] stands now, and its new length.
    struct Span {
        std::int32_t from, oldEnd, newEnd, newLength;
    };
    const auto spanOf = [&](std::size_t at) {
        const std::int32_t count = data[at];
        const std::int32_t* starts = data.data() + at + 2;
        const std::int32_t shift = undo ? delta : 0;
        const std::int32_t from = starts[0];
        const std::int32_t oldEnd = starts[count - 1] + (count - 1) * shift + nowLength;
        const std::int32_t newEnd = oldEnd + count * (toLength - nowLength);
        return Span{from, oldEnd, newEnd, lines_[data[at + 1]].Length + newEnd - oldEnd};
    };
    // A line is rewritten where it stands when its new text fits there (a
    // Replace All undone that had made the lines longer); any other gets a
    // new text made before the first line changes, so that out of memory
    // leaves every line as it was. The lines of a record made in one pass
    // are in order; should one come twice, each is done in turn.
    bool ordered = true;
    for (std::size_t at = kHeader, next = 0; ordered && at < data.size();
         at += static_cast<std::size_t>(data[at]) + 3) {
        ordered = data[at + 1] >= static_cast<std::int32_t>(next);
        next = static_cast<std::size_t>(data[at + 1]) + 1;
    }
    const auto fits = [&](const LineRecord& line, std::int32_t newLine) {
        const std::int32_t room = line.Pooled || line.SingleByte ? line.Length : line.Capacity;
        return newLine <= room && (!line.SingleByte || toSingleByte);
    };
    std::u16string scratch;
    std::u16string rebuilt;
    // The new text of a line, from its first range to its end.
    const auto rebuild = [&](std::size_t at, std::int32_t first) {
        const std::int32_t count = data[at];
        const std::int32_t* starts = data.data() + at + 2;
        const std::u16string_view chars = LineTextIn(data[at + 1], scratch);
        const auto now = [&](std::int32_t i) { return undo ? starts[i] + i * delta : starts[i]; };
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
            const std::int32_t after = now(i) + nowLength;
            const std::size_t end =
                i + 1 < count ? static_cast<std::size_t>(now(i + 1)) : chars.size();
            const auto begin = static_cast<std::size_t>(after);
            rebuilt.append(chars.substr(begin, end - begin));
        }
    };
    std::vector<LineRecord> made;
    // The scratch texts get their room here too, so that nothing is asked
    // for once the lines change.
    std::size_t mostRebuilt = 0;
    std::size_t mostRead = 0;
    const auto prepare = [&](std::size_t at, std::int32_t first) {
        const Span span = spanOf(at);
        const LineRecord& line = lines_[data[at + 1]];
        mostRebuilt = std::max(mostRebuilt, static_cast<std::size_t>(span.newLength));
        mostRead = std::max(mostRead, static_cast<std::size_t>(line.SingleByte ? line.Length : 0));
        if (fits(line, span.newLength)) {
            return;
        }
        rebuild(at, first);
        const std::u16string_view before = LineTextIn(data[at + 1], scratch);
        rebuilt.insert(0, before.substr(0, static_cast<std::size_t>(span.from)));
        LineRecord text = lines_.Prepare(rebuilt.data(), span.newLength);
        try {
            made.push_back(text);
        } catch (...) {
            lines_.Discard(text);
            throw;
        }
    };
    std::size_t next = 0;
    const auto apply = [&](std::size_t at, std::int32_t first) {
        const std::int32_t count = data[at];
        const int line = data[at + 1];
        const std::int32_t* starts = data.data() + at + 2;
        const Span span = spanOf(at);
        LineRecord& target = lines_[line];
        if (fits(target, span.newLength)) {
            // In place: the units (or bytes) from the first range on.
            rebuild(at, first);
            if (target.SingleByte) {
                char* bytes = static_cast<char*>(target.Data) + span.from;
                for (std::size_t i = 0; i < rebuilt.size(); ++i) {
                    bytes[i] = static_cast<char>(rebuilt[i]);
                }
            } else {
                std::memcpy(target.Units() + span.from, rebuilt.data(),
                            rebuilt.size() * sizeof(char16_t));
            }
            target.Length = span.newLength;
        } else {
            lines_.Install(target, made[next++]);
        }
        // The same two announcements as a deletion and an insertion of the
        // ranges; the caret where they would leave it: after the last old
        // range of the first line (undo), after the last new range of the
        // last line (redo).
        const DeletionContext removed({span.from, line}, {span.oldEnd, line});
        NotifyViews(nullptr, &removed, HINT_LENGTHS | HINT_SINGLELINE, line);
        const InsertionContext added({span.from, line}, {span.newEnd, line});
        NotifyViews(nullptr, &added, HINT_LENGTHS | HINT_SINGLELINE, line);
        caret = {undo ? starts[count - 1] + length : span.newEnd, line};
    };
    const auto prepareAll = [&](const auto& each) {
        try {
            each();
            rebuilt.reserve(mostRebuilt);
            scratch.reserve(mostRead);
        } catch (...) {
            for (LineRecord& text : made) {
                lines_.Discard(text);
            }
            throw;
        }
    };
    if (ordered) {
        prepareAll([&] { eachLine(prepare); });
        eachLine(apply);
    } else {
        eachLine([&](std::size_t at, std::int32_t first) {
            made.clear();
            next = 0;
            prepareAll([&] { prepare(at, first); });
            apply(at, first);
        });
    }
    if (!modified_) {
        SetModifiedState(true);
    }
}
