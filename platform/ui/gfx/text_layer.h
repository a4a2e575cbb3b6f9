#pragma once
// The text that is visible on a bitmap now: every text output adds a run,
// a later fill, text output or block copy over its cells removes the
// characters it covers, block copies and scrolls carry runs along with the
// pixels. Lines, single pixels, inversion (the caret) and transparent
// bitmaps leave the text alone: it stays readable under them. It answers
// "is this text on the screen" without reading pixels.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/gfx/colour.h"
#include "platform/ui/gfx/geometry.h"

namespace platform {

struct TextRun {
    Rect cells;  // bounding box of the characters' cells
    std::u16string text;
    std::vector<int> x;  // text.size() + 1 cell boundaries, x[i]..x[i+1] is unit i
    Colour textColour = 0;
    Colour backColour = 0;
    // The text output the characters came from (TextOutput::serial); pieces
    // split off or copied elsewhere keep it.
    std::uint64_t serial = 0;
};

// One row of runs that touch each other, left to right, merged.
struct TextRow {
    Rect cells;
    std::u16string text;
};

class TextLayer {
  public:
    const std::vector<TextRun>& Runs() const { return runs_; }
    void Clear() { runs_.clear(); }

    // Adds a run after removing whatever it covers; characters outside
    // `visible` are dropped.
    void Add(TextRun run, const Rect& visible);
    // Drawing over `area` removes every character whose cell it touches.
    void Erase(const Rect& area);
    // Runs of `from` inside `source`, moved by (dx, dy), replace what was under
    // the destination.
    void CopyFrom(const TextLayer& from, const Rect& source, int dx, int dy);
    // Pixels of `area` moved by (dx, dy) and clipped to `area`.
    void Scroll(const Rect& area, int dx, int dy);

    // Runs that touch on one row (same top and bottom, adjacent cells) joined,
    // top to bottom, then left to right.
    std::vector<TextRow> Rows() const;
    // True when some row holds `text`.
    bool Contains(std::u16string_view text) const;

  private:
    std::vector<TextRun> runs_;
};

}  // namespace platform
