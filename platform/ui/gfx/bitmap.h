#pragma once
// A bitmap: width x height pixels (0xFFRRGGBB), plus the text currently drawn
// on it (TextLayer), so tests can ask what a person would read. A top-level
// window's framebuffer is a Bitmap too.
//
// A bitmap has a scale: each of its width x height (logical) pixels is
// scale x scale raster pixels, so a screen of a high density is drawn at its
// own resolution with the layout of scale 1. Sizes, bounds and the text layer
// are logical; Pixels() is the raster, RasterWidth() pixels a row.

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
    // Null for a size that is not positive or a raster beyond 16384 in either
    // direction, or a scale outside 1..kMaxScale.
    static std::unique_ptr<Bitmap> Create(int width, int height, Colour fill = Rgb(0, 0, 0),
                                          int scale = 1);
    static constexpr int kMaxScale = 16;

    Bitmap() = default;  // 0 x 0
    Bitmap(const Bitmap&) = default;
    Bitmap& operator=(const Bitmap&) = default;
    Bitmap(Bitmap&&) noexcept = default;
    Bitmap& operator=(Bitmap&&) noexcept = default;

    // Changes the size (keeping the scale); the pixels become `fill` and the
    // text is forgotten. False (nothing changed) for a raster beyond 16384 or
    // a negative size.
    [[nodiscard]] bool Resize(int width, int height, Colour fill = Rgb(0, 0, 0));
    // The same with a new scale (1..kMaxScale).
    [[nodiscard]] bool Resize(int width, int height, int scale, Colour fill);

    int Width() const { return width_; }
    int Height() const { return height_; }
    Size Dimensions() const { return {width_, height_}; }
    Rect Bounds() const { return {0, 0, width_, height_}; }
    int Scale() const { return scale_; }

    // Row-major raster pixels, stride = RasterWidth().
    int RasterWidth() const { return width_ * scale_; }
    int RasterHeight() const { return height_ * scale_; }
    Pixel* Pixels() { return pixels_.data(); }
    const Pixel* Pixels() const { return pixels_.data(); }
    Pixel RasterPixelAt(int x, int y) const {
        return pixels_[static_cast<std::size_t>(y) * RasterWidth() + x];
    }
    // The logical pixel (x, y): the top-left raster pixel of its square.
    Pixel PixelAt(int x, int y) const { return RasterPixelAt(x * scale_, y * scale_); }
    Colour ColourAt(int x, int y) const { return FromPixel(PixelAt(x, y)); }

    TextLayer& Text() { return text_; }
    const TextLayer& Text() const { return text_; }

  private:
    int width_ = 0;
    int height_ = 0;
    int scale_ = 1;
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
