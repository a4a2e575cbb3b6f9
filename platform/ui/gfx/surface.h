#pragma once
// The drawing target the editor and the controls paint with. One software
// rasteriser for every backend: a Surface draws into a Bitmap, either a
// window's framebuffer (lent by the window system) or the bitmap selected
// into a memory surface.
//
// Coordinates given to drawing calls are logical: device = logical + origin.
// Clip rectangles are device coordinates of the target and are always
// intersected with its bounds.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/ui/gfx/bitmap.h"
#include "platform/ui/gfx/colour.h"
#include "platform/ui/gfx/font.h"
#include "platform/ui/gfx/geometry.h"

namespace platform {

// Told of every text output (in device coordinates of the target), so the
// window system can keep a log of what was drawn.
struct TextOutput {
    Rect clip;     // the clip rectangle given, device coordinates
    Point origin;  // device position of the first cell's top left
    std::u16string_view text;
    Colour textColour;
    Colour backColour;
    bool opaque;
    const Bitmap* target;
    std::uint64_t serial;  // counts text outputs; the runs it leaves on the target carry it
};

class TextObserver {
  public:
    virtual ~TextObserver() = default;
    virtual void OnTextOutput(const TextOutput& output) = 0;
};

enum class TextBackground { Opaque, Transparent };

class Surface {
  public:
    // A memory surface with nothing selected: drawing is clipped away until a
    // bitmap is selected.
    Surface() = default;
    // Draws into `target`, which must outlive the surface (or be deselected).
    explicit Surface(Bitmap& target);
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    Surface(Surface&&) noexcept = default;
    Surface& operator=(Surface&&) noexcept = default;

    // A memory surface for composing off screen, like `other` (it shares the
    // text observer, so text composed off screen is still logged).
    static Surface CreateCompatible(const Surface& other);
    // A bitmap for use with `other`: pixels (and scale) as its target's, white.
    static std::unique_ptr<Bitmap> CreateCompatibleBitmap(const Surface& other, int width,
                                                          int height);

    // Selects `bitmap` (null: none) and returns the one selected before. The
    // clip is reset to the whole bitmap and the origin to (0, 0).
    Bitmap* SelectBitmap(Bitmap* bitmap);
    Bitmap* Target() const { return target_; }
    Size TargetSize() const;
    // Raster pixels per logical pixel: the target's scale, or for a memory
    // surface with nothing selected that of the surface it was made for.
    int Scale() const;

    // --- state
    void SetOrigin(Point origin) { origin_ = origin; }
    Point Origin() const { return origin_; }
    // Device rectangles; painting goes only where one of them covers.
    void SetClipRects(std::span<const Rect> rects);
    void SetClipRect(const Rect& rect);
    // Narrows the clip to a logical rectangle.
    void IntersectClip(const Rect& logical);
    void ResetClip();  // the whole target
    const std::vector<Rect>& ClipRects() const { return clip_; }
    bool HasClip() const { return clipped_; }

    void SetTextColour(Colour c) { textColour_ = c; }
    void SetBackColour(Colour c) { backColour_ = c; }
    Colour TextColour() const { return textColour_; }
    Colour BackColour() const { return backColour_; }

    // Returns the font selected before; null selects the default font.
    const Font* SelectFont(const Font* font);
    const Font& CurrentFont() const;

    struct State {
        Colour textColour, backColour;
        const Font* font;
        Point origin;
        std::vector<Rect> clip;
        bool clipped;
    };
    State Save() const;
    void Restore(const State& state);

    void SetTextObserver(TextObserver* observer) { observer_ = observer; }
    TextObserver* Observer() const { return observer_; }

    // --- drawing
    void FillRect(const Rect& rect, Colour colour);
    void FrameRect(const Rect& rect, Colour colour);  // 1-pixel outline inside rect
    void InvertRect(const Rect& rect);
    // A 1-pixel line from `from` up to but not including `to`.
    void DrawLine(Point from, Point to, Colour colour);
    void SetPixel(Point p, Colour colour);
    Colour GetPixel(Point p) const;  // kNoColour outside the target

    // Text with the current font and colours; the first cell's top-left at
    // `origin`, nothing outside `clip` (logical). Opaque: every cell drawn
    // gets the background colour first. Returns the advance.
    int DrawText(Point origin, std::u16string_view text, const Rect& clip,
                 TextBackground background = TextBackground::Opaque);
    Size TextExtent(std::u16string_view text) const { return CurrentFont().TextExtent(text); }
    const FontMetrics& Metrics() const { return CurrentFont().Metrics(); }

    // Block copy of `source`'s pixels (and text) from its logical `sourcePoint`
    // into the logical `dest` rectangle. Between bitmaps of different scales
    // (here and in DrawBitmap) each pixel takes the nearest source pixel.
    void Copy(const Rect& dest, const Surface& source, Point sourcePoint);
    // Draws a bitmap's `source` rectangle with its top-left at `dest`.
    void DrawBitmap(Point dest, const Bitmap& bitmap, const Rect& source);
    void DrawBitmap(Point dest, const Bitmap& bitmap) { DrawBitmap(dest, bitmap, bitmap.Bounds()); }
    // The same, leaving pixels of `transparent` colour untouched.
    void DrawBitmapTransparent(Point dest, const Bitmap& bitmap, const Rect& source,
                               Colour transparent);

    // Moves the pixels of the logical `area` by (dx, dy) within it; the strip
    // it uncovers keeps its old pixels (the caller invalidates it). Ignores
    // the clip: scrolling is not painting.
    void ScrollPixels(const Rect& area, int dx, int dy);

  private:
    Rect ToDevice(const Rect& r) const { return r.Offset(origin_.x, origin_.y); }
    template <typename F>
    void ForEachClip(const Rect& device, F&& f);

    Bitmap* target_ = nullptr;
    Point origin_{};
    std::vector<Rect> clip_;
    bool clipped_ = false;
    Colour textColour_ = Rgb(0, 0, 0);
    Colour backColour_ = Rgb(255, 255, 255);
    const Font* font_ = nullptr;
    TextObserver* observer_ = nullptr;
    int compatibleScale_ = 1;
};

}  // namespace platform
