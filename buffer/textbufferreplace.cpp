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

    const bool ownGroup = !inUndoGroup_;
    if (ownGroup) {
        OpenUndoGroup(false);
    }
    // The line from the first range on, rebuilt in one pass, in storage kept
    // from line to line. The undo records go with it: the deletion and the
    // insertion of each run of ranges, where the text stands when it is undone
    // or redone (the runs before it replaced, the runs after it not yet). A
    // run ends where the text between two ranges holds a CR, so no recorded
    // insertion holds one (redo splits inserted text at CR).
    static thread_local std::u16string rebuilt;
    rebuilt.clear();
    const std::int32_t shift = newLength - length;
    std::size_t run = 0;  // the first range of the run being built
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const std::int32_t s = starts[i];
        rebuilt.append(with);
        const bool last = i + 1 == starts.size();
        const std::int32_t end = s + length;
        const std::u16string_view gap =
            last ? std::u16string_view()
                 : std::u16string_view(chars + end, static_cast<std::size_t>(starts[i + 1] - end));
        if (last || gap.find(u'\r') != std::u16string_view::npos) {
            // The ranges before the run moved it by their change in length.
            const std::int32_t from = starts[run];
            const std::int32_t at = from + static_cast<std::int32_t>(run) * shift;
            const std::int32_t newEnd = s + static_cast<std::int32_t>(i) * shift + newLength;
            RecordChange(false, {at, line}, {at + (end - from), line},
                         std::u16string(chars + from, chars + end), {});
            RecordChange(true, {at, line}, {newEnd, line},
                         std::u16string(rebuilt, static_cast<std::size_t>(at - first)), {});
            run = i + 1;
        }
        rebuilt.append(gap);
    }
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
