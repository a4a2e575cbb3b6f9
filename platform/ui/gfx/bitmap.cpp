/*
 * Allocates and resizes pixel buffers, and builds bitmaps from compiled-in tables looked up by
 * number or name. Registered tables are held as spans in the order they came, so the arrays behind
 * them must outlive later lookups, and the first match wins. Each load makes a fresh bitmap that
 * the caller owns.
 */
#include "platform/ui/gfx/bitmap.h"

#include <vector>

namespace platform {
namespace {

constexpr int kMaxSide = 16384;

// Built on the first call, so a table can register during static initialisation whatever the order
// of the source files.
std::vector<std::span<const BitmapResource>>& Tables() {
    static std::vector<std::span<const BitmapResource>> tables;
    return tables;
}

std::unique_ptr<Bitmap> FromResource(const BitmapResource& r) {
    auto bitmap = Bitmap::Create(r.width, r.height);
    if (!bitmap)
        return nullptr;
    const std::size_t n = static_cast<std::size_t>(r.width) * r.height;
    Pixel* out = bitmap->Pixels();
    for (std::size_t i = 0; i < n; ++i)
        out[i] = ToPixel(r.pixels[i]);
    return bitmap;
}

}  // namespace

std::unique_ptr<Bitmap> Bitmap::Create(int width, int height, Colour fill, int scale) {
    if (width <= 0 || height <= 0)
        return nullptr;
    auto bitmap = std::make_unique<Bitmap>();
    if (!bitmap->Resize(width, height, scale, fill))
        return nullptr;
    return bitmap;
}

bool Bitmap::Resize(int width, int height, Colour fill) {
    return Resize(width, height, scale_, fill);
}

bool Bitmap::Resize(int width, int height, int scale, Colour fill) {
    // Dividing the limit keeps width * scale from overflowing: at scale 4 a side may reach 16384 /
    // 4 = 4096. The check comes before the first assignment, so a refusal changes nothing.
    if (scale < 1 || scale > kMaxScale || width < 0 || height < 0 || width > kMaxSide / scale ||
        height > kMaxSide / scale)
        return false;
    width_ = width;
    height_ = height;
    scale_ = scale;
    // RasterWidth() and RasterHeight() read the members set just above.
    pixels_.assign(static_cast<std::size_t>(RasterWidth()) * RasterHeight(), ToPixel(fill));
    text_.Clear();
    return true;
}

void RegisterBitmapResources(std::span<const BitmapResource> table) {
    for (auto t : Tables()) {
        if (t.data() == table.data() && t.size() == table.size())
            return;
    }
    Tables().push_back(table);
}

std::unique_ptr<Bitmap> LoadBitmapResource(int id) {
    for (auto table : Tables()) {
        for (const BitmapResource& r : table) {
            if (r.id != 0 && r.id == id)
                return FromResource(r);
        }
    }
    return nullptr;
}

std::unique_ptr<Bitmap> LoadBitmapResource(std::string_view name) {
    if (name.empty())
        return nullptr;
    for (auto table : Tables()) {
        for (const BitmapResource& r : table) {
            if (r.name && name == r.name)
                return FromResource(r);
        }
    }
    return nullptr;
}

}  // namespace platform
