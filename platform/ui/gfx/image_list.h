#pragma once
// Image lists: equal-sized images cut from a strip, drawn with one colour
// transparent.

#include <memory>

#include "platform/ui/gfx/bitmap.h"
#include "platform/ui/gfx/colour.h"
#include "platform/ui/gfx/geometry.h"

namespace platform {

class Surface;

class ImageList {
  public:
    // Null when the strip is empty or imageWidth is not positive; a strip
    // whose width is not a multiple keeps the whole images only.
    static std::unique_ptr<ImageList> Create(const Bitmap& strip, int imageWidth,
                                             Colour transparent);
    // From a bitmap resource; null when there is no such bitmap.
    static std::unique_ptr<ImageList> FromResource(int id, int imageWidth, Colour transparent);

    int Count() const { return count_; }
    Size ImageSize() const { return {imageWidth_, strip_.Height()}; }
    Colour Transparent() const { return transparent_; }
    // Adds the images of another strip of the same height; false otherwise.
    bool Add(const Bitmap& strip);

    // Draws image `index` with its top-left at `at` (logical); false for an
    // index out of range.
    bool Draw(Surface& surface, int index, Point at) const;

  private:
    ImageList() = default;
    Bitmap strip_;
    int imageWidth_ = 0;
    int count_ = 0;
    Colour transparent_ = 0;
};

}  // namespace platform
