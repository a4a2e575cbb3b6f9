// CTextBuffer: many replacements within one line as one change.

#include <algorithm>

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
    const char16_t* chars = target.Text;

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
    // One deletion and one insertion for the line, from the first range to
    // the end of the last: undo and redo then cost one pass over the line,
    // however many ranges it had. The insertion goes back exactly as one
    // piece of the line, so CR characters between the ranges stay characters.
    const bool ownGroup = !inUndoGroup_;
    if (ownGroup) {
        OpenUndoGroup(false);
    }
    RecordChange(false, {first, line}, {lastEnd, line},
                 std::u16string(chars + first, chars + lastEnd), {});
    RecordChange(true, {first, line}, {first + static_cast<std::int32_t>(rebuilt.size()), line},
                 rebuilt, {});
    undoRecords_.back().Kind |= UNDO_KEEPS_BREAKS;
    if (ownGroup) {
        CloseUndoGroup();
    }
    rebuilt.append(chars + lastEnd, chars + lineLength);
    LineRecord& record = lines_[line];
    record.Length = first;
    lines_.AppendText(record, rebuilt.data(), static_cast<std::int32_t>(rebuilt.size()));
    if (rebuilt.capacity() > (std::size_t{1} << 20))
        std::u16string().swap(rebuilt);  // a long line's storage is not kept

    const ReplacementContext context(line, starts, length, newLength);
    NotifyViews(sourceView, &context, HINT_LENGTHS | HINT_SINGLELINE, line);
    if (!modified_) {
        SetModifiedState(true);
    }
    return true;
}
