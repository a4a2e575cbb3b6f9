/*
 * Keeps the tallies in step with the widths. A measured width enters through Count and leaves
 * through Uncount, which also maintain widest_, while entries of -1 are tallied in unknown_ alone.
 * Line numbers are not checked here, so callers must pass lines that exist.
 */
#include "view/line_widths.h"

#include <algorithm>

void LineWidths::Reset(int count) {
    widths_.Clear();
    widths_.Resize(static_cast<std::size_t>(std::max(count, 0)), -1);
    dense_.assign(kDenseWidths, 0);
    sparse_.clear();
    unknown_ = Size();
    widest_ = 0;
}

void LineWidths::Set(int line, int width) {
    int& entry = widths_[static_cast<std::size_t>(line)];
    if (entry == width)
        return;
    if (entry == -1)
        --unknown_;
    else
        Uncount(entry);
    entry = width;
    Count(width);
}

void LineWidths::Drop(int line) {
    int& entry = widths_[static_cast<std::size_t>(line)];
    if (entry == -1)
        return;
    Uncount(entry);
    entry = -1;
    ++unknown_;
}

void LineWidths::Replace(int line, int removed, int added) {
    // The old widths leave the tallies before Erase, while they can still be read.
    for (int i = line; i < line + removed; ++i) {
        const int width = Known(i);
        if (width == -1)
            --unknown_;
        else
            Uncount(width);
    }
    widths_.Erase(static_cast<std::size_t>(line), static_cast<std::size_t>(removed));
    std::fill_n(widths_.Insert(static_cast<std::size_t>(line), static_cast<std::size_t>(added)),
                added, -1);
    unknown_ += added;
}

void LineWidths::Count(int width) {
    if (width < kDenseWidths)
        ++dense_[static_cast<std::size_t>(width)];
    else
        ++sparse_[width];
    widest_ = std::max(widest_, width);
}

void LineWidths::Uncount(int width) {
    bool gone = false;
    if (width < kDenseWidths) {
        gone = --dense_[static_cast<std::size_t>(width)] == 0;
    } else {
        auto it = sparse_.find(width);
        gone = --it->second == 0;
        if (gone)
            sparse_.erase(it);
    }
    // Only the last line of the widest width starts a search. With widths 5000, 80 and 80,
    // dropping 5000 empties the map and the scan runs from 4095 down to 80; dropping one 80 then
    // changes nothing.
    if (!gone || width != widest_)
        return;
    // The widest line went: the next width down that some line has.
    if (!sparse_.empty()) {
        widest_ = sparse_.rbegin()->first;
        return;
    }
    int w = std::min(width, kDenseWidths - 1);
    while (w > 0 && dense_[static_cast<std::size_t>(w)] == 0)
        --w;
    widest_ = w;
}
