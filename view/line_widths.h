#pragma once
// LineWidths: the measured width of every line in screen columns, and how
// many lines have each width, so that the widest line is known at once after
// any change instead of by looking at every line again. Lines move with the
// edits (a gap array), so Enter near the top of a large file shifts nothing.
// A width not measured yet is -1; the widest line is only meaningful while
// every line is measured (Complete()).

#include <cstddef>
#include <map>
#include <vector>

#include "buffer/gaparray.h"

class LineWidths {
  public:
    int Size() const { return static_cast<int>(widths_.Size()); }
    bool Complete() const { return unknown_ == 0; }
    int Widest() const { return widest_; }

    // `count` lines, none measured.
    void Reset(int count);
    void Clear() { Reset(0); }
    // The width of a line, or -1 when not measured.
    int Known(int line) const { return widths_[static_cast<std::size_t>(line)]; }
    void Set(int line, int width);
    // The line changed: its width is measured again when next asked.
    void Drop(int line);
    // Lines [line, line + removed) gave way to `added` lines not measured yet.
    void Replace(int line, int removed, int added);

  private:
    void Count(int width);
    void Uncount(int width);

    // Widths up to this many columns are counted in a plain array; the rare
    // wider lines in a map.
    static constexpr int kDenseWidths = 4096;

    GapArray<int> widths_;
    std::vector<int> dense_;
    std::map<int, int> sparse_;
    int unknown_ = 0;
    int widest_ = 0;
};
