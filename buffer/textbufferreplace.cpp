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

    // The line from the first range on, rebuilt in one pass.
    std::u16string rebuilt;
    rebuilt.reserve(static_cast<std::size_t>(lineLength - first) +
                    starts.size() * static_cast<std::size_t>(std::max(0, newLength - length)));
    // Undo records: a run of ranges ends where the text between two of them
    // holds a CR, so no recorded insertion holds one (redo splits inserted
    // text at CR).
    struct Run {
        std::int32_t oldFrom, oldTo;  // in the line as it was
        std::int32_t newFrom, newTo;  // in the line as it becomes
    };
    std::vector<Run> runs;
    const std::int32_t shift = newLength - length;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const std::int32_t s = starts[i];
        const std::int32_t at = s + static_cast<std::int32_t>(i) * shift;  // new position
        if (i > 0) {
            const std::int32_t gapFrom = starts[i - 1] + length;
            const std::u16string_view gap(chars + gapFrom, static_cast<std::size_t>(s - gapFrom));
            rebuilt.append(gap);
            if (gap.find(u'\r') != std::u16string_view::npos)
                runs.push_back({s, s, at, at});
        } else {
            runs.push_back({s, s, at, at});
        }
        rebuilt.append(with);
        Run& run = runs.back();
        run.oldTo = s + length;
        run.newTo = at + newLength;
    }
    // Each run's texts before the line changes.
    std::vector<std::u16string> oldTexts;
    oldTexts.reserve(runs.size());
    for (const Run& run : runs)
        oldTexts.emplace_back(chars + run.oldFrom, chars + run.oldTo);
    rebuilt.append(chars + lastEnd, chars + lineLength);

    LineRecord& record = lines_[line];
    record.Length = first;
    lines_.AppendText(record, rebuilt.data(), static_cast<std::int32_t>(rebuilt.size()));

    const bool ownGroup = !inUndoGroup_;
    if (ownGroup) {
        OpenUndoGroup(false);
    }
    // Each run is recorded where the text stands when it is undone or redone:
    // the runs before it replaced, the runs after it not yet.
    const char16_t* now = lines_[line].Text;
    for (std::size_t k = 0; k < runs.size(); ++k) {
        const Run& run = runs[k];
        const std::int32_t oldEnd = run.newFrom + (run.oldTo - run.oldFrom);
        RecordChange(false, {run.newFrom, line}, {oldEnd, line}, std::move(oldTexts[k]), {});
        RecordChange(true, {run.newFrom, line}, {run.newTo, line},
                     std::u16string(now + run.newFrom, now + run.newTo), {});
    }
    if (ownGroup) {
        CloseUndoGroup();
    }

    const ReplacementContext context(line, starts, length, newLength);
    NotifyViews(sourceView, &context, HINT_LENGTHS | HINT_SINGLELINE, line);
    if (!modified_) {
        SetModifiedState(true);
    }
    return true;
}
