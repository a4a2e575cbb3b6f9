/*
 * Holds the pixels that windows paint and collects changes into one bounding rectangle until
 * Present hands it to the backend and empties it. The caret is never drawn into the bitmap;
 * ColourAt and Composed invert its cells on the way out.
 */
#include "platform/ui/screen.h"

#include <algorithm>

#include "platform/ui/gfx/colour.h"
#include "platform/ui/gfx/surface.h"

namespace platform {

Screen::Screen(Size size, int scale) {
    const int k = std::clamp(scale, 1, Bitmap::kMaxScale);
    if (!bitmap_.Resize(std::max(size.width, 1), std::max(size.height, 1), k,
                        SystemColour(SystemColourIndex::Window))) {
        // Too large a raster at that scale: the layout's size at scale 1 (beyond a bitmap's
        // largest side even there, the screen stays empty).
        (void)bitmap_.Resize(std::max(size.width, 1), std::max(size.height, 1), 1,
                             SystemColour(SystemColourIndex::Window));
    }
    changed_ = bitmap_.Bounds();
}

// Leaves changed_ alone, so the caller decides what is shown again.
bool Screen::Resize(Size size) {
    return bitmap_.Resize(size.width, size.height, SystemColour(SystemColourIndex::Window));
}

void Screen::Present(Backend& backend, const Rect& caret) {
    if (caret != shownCaret_) {
        // Both places count: the old cells must lose the caret and the new ones gain it. A caret
        // moving from x 10..12 to 18..20 adds 10..20.
        changed_ = changed_.Union(caret).Union(shownCaret_);
    }
    if (changed_.IsEmpty()) {
        return;
    }
    shownCaret_ = caret;
    backend.Present(bitmap_, changed_, caret);
    changed_ = {};
}

Colour Screen::ColourAt(Point p, const Rect& caret) const {
    if (!bitmap_.Bounds().Contains(p)) {
        return kNoColour;
    }
    Colour c = bitmap_.ColourAt(p.x, p.y);
    if (caret.Contains(p)) {
        c = Rgb(255 - RedOf(c), 255 - GreenOf(c), 255 - BlueOf(c));
    }
    return c;
}

Bitmap Screen::Composed(const Rect& caret) const {
    Bitmap copy = bitmap_;
    if (!caret.IsEmpty()) {
        Surface s(copy);
        s.InvertRect(caret);
    }
    return copy;
}

}  // namespace platform
