#pragma once
// The screen: the device bitmap the windows paint into, what changed on it since it
// was last shown, and showing it with the caret over it. May call: the backend.

#include "platform/ui/backend.h"
#include "platform/ui/gfx/bitmap.h"
#include "platform/ui/gfx/geometry.h"

namespace platform {

class Screen {
  public:
    // `scale` raster pixels a side for each pixel of the layout: windows keep
    // their coordinates at every scale and are drawn at the resolution of
    // the screen they are shown on.
    explicit Screen(Size size, int scale = 1);

    Bitmap& Pixels() { return bitmap_; }
    const Bitmap& Pixels() const { return bitmap_; }
    Size Dimensions() const { return bitmap_.Dimensions(); }
    int Scale() const { return bitmap_.Scale(); }
    Rect Bounds() const { return bitmap_.Bounds(); }

    // What changed since the screen was last shown, in screen pixels.
    void MarkChanged(const Rect& rect) { changed_ = changed_.Union(rect); }
    void MarkAllChanged() { changed_ = bitmap_.Bounds(); }
    const Rect& Changed() const { return changed_; }

    // A new size, filled with the window colour; false when it could not be had.
    [[nodiscard]] bool Resize(Size size);
    // Shows what changed on `backend`, with the caret's cells `caret` (empty
    // for none); a caret that moved or blinked counts as a change.
    void Present(Backend& backend, const Rect& caret);
    // The pixel a person sees, with the caret's cells `caret` inverted.
    Colour ColourAt(Point p, const Rect& caret) const;
    // A copy of the pixels with the caret's cells `caret` inverted.
    Bitmap Composed(const Rect& caret) const;

  private:
    Bitmap bitmap_;
    Rect changed_;
    Rect shownCaret_;
};

}  // namespace platform
