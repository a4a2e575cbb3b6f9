#pragma once
// A bitmap: width x height pixels (0xFFRRGGBB), plus the text currently drawn
// on it (TextLayer), so tests can ask what a person would read. A top-level
// window's framebuffer is a Bitmap too.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/ui/gfx/colour.h"
#include "platform/ui/gfx/geometry.h"
#include "platform/ui/gfx/text_layer.h"

namespace platform {

class Bitmap {
  public:
    // Null for a size that is not positive or exceeds 16384 in either direction.
    static std::unique_ptr<Bitmap> Create(int width, int height, Colour fill = Rgb(0, 0, 0));

    Bitmap() = default;  // 0 x 0
    Bitmap(const Bitmap&) = default;
    Bitmap& operator=(const Bitmap&) = default;
    Bitmap(Bitmap&&) noexcept = default;
    Bitmap& operator=(Bitmap&&) noexcept = default;

    // Changes the size; the pixels become `fill` and the text is forgotten.
    // False (nothing changed) for a size beyond 16384 or negative.
    bool Resize(int width, int height, Colour fill = Rgb(0, 0, 0));

    int Width() const { return width_; }
    int Height() const { return height_; }
    Size Dimensions() const { return {width_, height_}; }
    Rect Bounds() const { return {0, 0, width_, height_}; }

    // Row-major pixels, stride = Width().
    Pixel* Pixels() { return pixels_.data(); }
    const Pixel* Pixels() const { return pixels_.data(); }
    Pixel PixelAt(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
    Colour ColourAt(int x, int y) const { return FromPixel(PixelAt(x, y)); }

    TextLayer& Text() { return text_; }
    const TextLayer& Text() const { return text_; }

  private:
    int width_ = 0;
    int height_ = 0;
    std::vector<Pixel> pixels_;
    TextLayer text_;
};

// Compiled-in bitmaps: resource number or name, size and pixels (0x00BBGGRR
// colours, row-major). The resource library registers its table at start-up.
struct BitmapResource {
    int id;            // 0 when the bitmap is known by name only
    const char* name;  // "" when it has none
    int width;
    int height;
    const Colour* pixels;
};

void RegisterBitmapResources(std::span<const BitmapResource> table);
// Null when no registered bitmap has that number (or name).
std::unique_ptr<Bitmap> LoadBitmapResource(int id);
std::unique_ptr<Bitmap> LoadBitmapResource(std::string_view name);

}  // namespace platform
