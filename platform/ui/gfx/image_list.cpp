/*
 * Keeps images of equal width side by side in one bitmap and draws one by cutting out its columns.
 * Create sets the width and height that Add checks against, then uses Add for the first strip as
 * for later ones.
 */
#include "platform/ui/gfx/image_list.h"

#include "platform/ui/gfx/surface.h"

namespace platform {

std::unique_ptr<ImageList> ImageList::Create(const Bitmap& strip, int imageWidth,
                                             Colour transparent) {
    if (imageWidth <= 0 || strip.Width() < imageWidth || strip.Height() <= 0)
        return nullptr;
    std::unique_ptr<ImageList> list(new ImageList());
    list->imageWidth_ = imageWidth;
    list->transparent_ = transparent;
    (void)list->strip_.Resize(0, strip.Height());  // no width: nothing can fail
    if (!list->Add(strip))
        return nullptr;
    return list;
}

std::unique_ptr<ImageList> ImageList::FromResource(int id, int imageWidth, Colour transparent) {
    auto strip = LoadBitmapResource(id);
    if (!strip)
        return nullptr;
    return Create(*strip, imageWidth, transparent);
}

bool ImageList::Add(const Bitmap& strip) {
    if (strip.Height() != strip_.Height() || strip.Width() < imageWidth_)
        return false;
    // Columns left over at the right are dropped: a 70-pixel strip of 16-pixel images gives 4 and
    // copies 64 columns.
    const int added = strip.Width() / imageWidth_;
    Bitmap grown;
    if (!grown.Resize((count_ + added) * imageWidth_, strip_.Height()))
        return false;
    for (int y = 0; y < strip_.Height(); ++y) {
        // Old images stay in front, so their indexes hold: 2 images plus 4 at width 16 put the new
        // ones in columns 32 to 95.
        Pixel* out = grown.Pixels() + static_cast<std::size_t>(y) * grown.Width();
        const Pixel* old = strip_.Pixels() + static_cast<std::size_t>(y) * strip_.Width();
        const Pixel* in = strip.Pixels() + static_cast<std::size_t>(y) * strip.Width();
        std::copy(old, old + strip_.Width(), out);
        std::copy(in, in + added * imageWidth_, out + strip_.Width());
    }
    // Replaced only once the new bitmap is filled; a failed Resize leaves the list as it was.
    strip_ = std::move(grown);
    count_ += added;
    return true;
}

bool ImageList::Draw(Surface& surface, int index, Point at) const {
    if (index < 0 || index >= count_)
        return false;
    const Rect source{index * imageWidth_, 0, (index + 1) * imageWidth_, strip_.Height()};
    surface.DrawBitmapTransparent(at, strip_, source, transparent_);
    return true;
}

}  // namespace platform
