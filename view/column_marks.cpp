/*
 * Finds the column of a character in one remembered line by starting at the nearest mark at or
 * before it and measuring only from there. ColumnOf first brings the marks up to date, building
 * them for another line or tab width and mending them after an edit. Edited and LinesChanged only
 * record, renumber or discard, so no text is read until the next ColumnOf.
 */
#include "view/column_marks.h"

#include <algorithm>

#include "syntax/char_scan.h"
#include "view/text_rules.h"

namespace {

bool HasTab(const char16_t* text, int from, int to) {
    return syntax_scan::FindFirstOf(text, from, to, syntax_scan::Only(u'\t')) < to;
}

}  // namespace

// No mark is made at `to` itself; the caller gets its column instead. For 10000 units from 0
// without surrogates, marks go at 4096 and 8192 and the last 1808 units are only measured.
int ColumnMarks::MeasureTo(const char16_t* text, int pos, int column, int to,
                           std::vector<Mark>& out) const {
    for (;;) {
        int next = pos + kSpacing;
        // A mark never stands between the halves of a surrogate pair.
        if (next < to && IsHighSurrogate(text[next - 1]) && IsLowSurrogate(text[next]))
            ++next;
        if (next >= to)
            return AdvanceColumns(text + pos, to - pos, column, tabWidth_);
        column = AdvanceColumns(text + pos, next - pos, column, tabWidth_);
        out.push_back({next, column, HasTab(text, pos, next)});
        pos = next;
    }
}

void ColumnMarks::Build(const char16_t* text, int length) {
    marks_.clear();
    marks_.push_back({0, 0, false});
    MeasureTo(text, 0, 0, length, marks_);
    length_ = length;
    stale_ = false;
}

void ColumnMarks::Mend(const char16_t* text, int length) {
    stale_ = false;
    // Edits that do not add up to the new length cannot place the tail, so the whole line is
    // measured again.
    if (length_ + delta_ != length) {
        Build(text, length);
        return;
    }
    // Marks before the edits stand (their columns depend on the text before
    // them only); those of the unchanged tail move.
    const auto keptEnd = std::lower_bound(marks_.begin() + 1, marks_.end(), validBefore_,
                                          [](const Mark& m, int pos) { return m.pos < pos; });
    // Only marks strictly past suffixFrom_ are reused; they keep their old numbering until delta_
    // is added.
    const auto tail = std::upper_bound(keptEnd, marks_.end(), suffixFrom_,
                                       [](int pos, const Mark& m) { return pos < m.pos; });
    std::vector<Mark> mended(marks_.begin(), keptEnd);
    const Mark base = mended.back();
    if (tail == marks_.end()) {
        MeasureTo(text, base.pos, base.column, length, mended);
        marks_ = std::move(mended);
        length_ = length;
        return;
    }
    // Up to the first tab after the edits the tail lies the same number of
    // columns further on as at its first mark; from that tab on, by the
    // number of columns measured at the first mark after it.
    const int unchangedFrom = suffixFrom_ + delta_;
    int previous = tail->pos + delta_;
    const std::size_t before = mended.size();
    int column = MeasureTo(text, base.pos, base.column, previous, mended);
    const int from = mended.size() > before ? mended.back().pos : base.pos;
    mended.push_back({previous, column, HasTab(text, from, previous)});
    int shift = column - tail->column;
    bool tabSeen = HasTab(text, std::min(unchangedFrom, previous), previous);
    for (auto m = tail + 1; m != marks_.end(); ++m) {
        const int pos = m->pos + delta_;
        // The first stretch holding a tab is measured to find the second shift. With tab stops
        // every 4 columns, text moved from column 5 to 6 has a shift of 1, but a tab takes both to
        // 8, so the shift is 0 from there on.
        if (!tabSeen && m->tabBefore) {
            column = AdvanceColumns(text + previous, pos - previous, column, tabWidth_);
            shift = column - m->column;
            tabSeen = true;
        }
        column = m->column + shift;
        mended.push_back({pos, column, m->tabBefore});
        previous = pos;
    }
    marks_ = std::move(mended);
    length_ = length;
}

int ColumnMarks::ColumnOf(int line, const char16_t* text, int length, int ch, int tabWidth) {
    if (line != line_ || tabWidth != tabWidth_ || marks_.empty()) {
        line_ = line;
        tabWidth_ = tabWidth;
        Build(text, length);
    } else if (stale_) {
        Mend(text, length);
    } else if (length != length_) {
        // Only a different length is noticed here, so a change that keeps the length has to be
        // reported through Edited or LinesChanged.
        Build(text, length);
    }
    ch = std::clamp(ch, 0, length);
    // The mark at 0 is never past `ch`, so there is always one to step back to.
    const auto mark = std::upper_bound(marks_.begin(), marks_.end(), ch,
                                       [](int pos, const Mark& m) { return pos < m.pos; }) -
                      1;
    return AdvanceColumns(text + mark->pos, ch - mark->pos, mark->column, tabWidth_);
}

void ColumnMarks::Edited(int line, int start, int oldEnd, int newEnd) {
    if (line != line_ || marks_.empty())
        return;
    if (!stale_) {
        stale_ = true;
        validBefore_ = start;
        suffixFrom_ = oldEnd;
        delta_ = 0;
    } else {
        validBefore_ = std::min(validBefore_, start);
        // suffixFrom_ stays in the numbering of the marks, so delta_ is taken off. After 10 units
        // inserted at 5000, replacing [6000, 6002) by one unit gives max(5000, 5992) = 5992 and a
        // delta_ of 9.
        suffixFrom_ = std::max(suffixFrom_, oldEnd - delta_);
    }
    delta_ += newEnd - oldEnd;
}

// A line that only moved keeps its marks and pending edits under its new number.
void ColumnMarks::LinesChanged(int first, int last, int shift) {
    if (line_ >= first && line_ <= last)
        Clear();
    else if (line_ > last)
        line_ += shift;
}

void ColumnMarks::Clear() {
    marks_.clear();
    line_ = -1;
    stale_ = false;
}
