/*
 * Draws fills, lines, text and bitmap copies into a borrowed Bitmap, in software. A drawing call
 * adds the origin to its logical coordinates, and most then go through ForEachClip, which cuts the
 * result to the target's bounds and the clip and hands over the non-empty pieces. Up to there
 * everything is in logical pixels; the helpers at the top multiply by the bitmap's scale and write
 * raster pixels with no bounds check of their own, so they rely on that cutting. Beside its pixels
 * a bitmap has a text layer recording which text was drawn where, and each operation decides
 * whether to erase, copy, scroll or keep it. A bitmap must be selected before anything is painted,
 * and selecting one drops the origin and clip.
 */
#include "platform/ui/gfx/surface.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/ui/gfx/glyph_cache.h"

namespace platform {
namespace {

// Weighs both colours by coverage `a` (0 to 255); adding 127 before the division rounds to
// nearest. White under black at a = 128 gives (255 * 127 + 127) / 255 = 127. The result is opaque
// whatever alpha the inputs carry.
inline Pixel Blend(Pixel under, Pixel over, unsigned a) {
    const unsigned na = 255 - a;
    const unsigned r = (((under >> 16) & 0xFF) * na + ((over >> 16) & 0xFF) * a + 127) / 255;
    const unsigned g = (((under >> 8) & 0xFF) * na + ((over >> 8) & 0xFF) * a + 127) / 255;
    const unsigned b = ((under & 0xFF) * na + (over & 0xFF) * a + 127) / 255;
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

bool IsHigh(char16_t u) {
    return u >= 0xD800 && u < 0xDC00;
}
bool IsLow(char16_t u) {
    return u >= 0xDC00 && u < 0xE000;
}

// The raster pixels of a logical rectangle of `bitmap`.
Rect Raster(const Rect& r, int scale) {
    return {r.left * scale, r.top * scale, r.right * scale, r.bottom * scale};
}

Pixel* RasterRow(Bitmap& bitmap, int y) {
    return bitmap.Pixels() + static_cast<std::size_t>(y) * bitmap.RasterWidth();
}
const Pixel* RasterRow(const Bitmap& bitmap, int y) {
    return bitmap.Pixels() + static_cast<std::size_t>(y) * bitmap.RasterWidth();
}

// Fills the raster of the logical rectangle `r` (inside the bitmap).
void FillBlock(Bitmap& bitmap, const Rect& r, Pixel p) {
    // Scaling both edges keeps neighbouring blocks seamless: at scale 2, columns 3 to 5 become
    // raster columns 6 to 10, right edge excluded.
    const Rect d = Raster(r, bitmap.Scale());
    for (int y = d.top; y < d.bottom; ++y) {
        Pixel* row = RasterRow(bitmap, y);
        std::fill(row + d.left, row + d.right, p);
    }
}

// For each raster pixel of the logical destination `d` of `dst`, the pixel of
// `src` it shows when the logical point `s` of `src` goes to d's top left: the
// same pixels when the scales agree, the nearest one when they differ (an icon
// of scale 1 drawn on a screen of scale 2 doubles its pixels). `row` gets the
// destination row, the source row and the source column of each destination
// column from d's left.
template <typename F>
void ForEachMappedRow(const Bitmap& dst, const Rect& d, const Bitmap& src, Point s, bool upward,
                      F&& row) {
    const int ds = dst.Scale(), ss = src.Scale();
    const Rect out = Raster(d, ds);
    const int w = out.Width(), h = out.Height();
    std::vector<int> columns;
    // `columns` stays empty when the scales agree, which tells the callback to read the source row
    // straight through. Otherwise it holds absolute source columns: with ss = 1, ds = 2 and s.x =
    // 5 they run 5, 5, 6, 6.
    if (ds != ss) {
        columns.resize(static_cast<std::size_t>(w));
        for (int x = 0; x < w; ++x)
            columns[static_cast<std::size_t>(x)] = s.x * ss + x * ss / ds;
    }
    for (int k = 0; k < h; ++k) {
        // Only the order of the rows changes with `upward`; each destination row keeps the same
        // source row.
        const int y = upward ? h - 1 - k : k;
        row(out.top + y, s.y * ss + y * ss / ds, columns);
    }
}

// Copies a rectangle of pixels between (possibly the same) bitmaps, rows in
// an order that survives overlap.
void CopyPixels(Bitmap& dst, Rect d, const Bitmap& src, Point s) {
    if (d.Width() <= 0 || d.Height() <= 0)
        return;
    // Moving pixels down within one bitmap has to start at the bottom row, or a row would be
    // overwritten before it is read. For a move down by 1, row 5 takes row 4 before row 4 takes
    // row 3.
    const bool upward = &dst == &src && d.top > s.y;
    const int left = d.left * dst.Scale();
    const auto w = static_cast<std::size_t>(d.Width()) * dst.Scale();
    ForEachMappedRow(dst, d, src, s, upward,
                     [&](int y, int fromY, const std::vector<int>& columns) {
                         Pixel* out = RasterRow(dst, y) + left;
                         const Pixel* in = RasterRow(src, fromY);
                         if (columns.empty()) {
                             // memmove rather than memcpy, because a sideways move within one
                             // bitmap overlaps inside the row.
                             std::memmove(out, in + s.x * src.Scale(), w * sizeof(Pixel));
                             return;
                         }
                         for (std::size_t x = 0; x < w; ++x)
                             out[x] = in[columns[x]];
                     });
}

}  // namespace

Surface::Surface(Bitmap& target) : target_(&target) {}

// Only the observer and the scale are taken over; font, colours, origin and clip start at their
// defaults. The scale is remembered because there is no target yet to ask.
Surface Surface::CreateCompatible(const Surface& other) {
    Surface s;
    s.observer_ = other.observer_;
    s.compatibleScale_ = other.Scale();
    return s;
}

std::unique_ptr<Bitmap> Surface::CreateCompatibleBitmap(const Surface& other, int width,
                                                        int height) {
    return Bitmap::Create(width, height, Rgb(255, 255, 255), other.Scale());
}

int Surface::Scale() const {
    return target_ ? target_->Scale() : compatibleScale_;
}

// Origin and clip are in device coordinates of the old target, so they are dropped; font, colours
// and observer stay. Neither bitmap is owned here, and the caller normally selects the returned
// one again when done.
Bitmap* Surface::SelectBitmap(Bitmap* bitmap) {
    Bitmap* old = target_;
    target_ = bitmap;
    origin_ = {};
    ResetClip();
    return old;
}

Size Surface::TargetSize() const {
    return target_ ? target_->Dimensions() : Size{};
}

void Surface::SetClipRects(std::span<const Rect> rects) {
    clip_.clear();
    for (const Rect& r : rects) {
        if (!r.IsEmpty())
            clip_.push_back(r);
    }
    // Set even when every rectangle was empty: an empty list with this flag on means nothing is
    // painted, while the flag off means the whole target is.
    clipped_ = true;
}

void Surface::SetClipRect(const Rect& rect) {
    SetClipRects(std::span<const Rect>(&rect, 1));
}

// The clip list is in device coordinates, so the rectangle is moved by the origin first. It can
// only shrink an existing clip; if nothing overlaps, the list ends up empty and painting stops
// until the clip is set or reset.
void Surface::IntersectClip(const Rect& logical) {
    const Rect device = ToDevice(logical);
    if (!clipped_) {
        SetClipRect(device);
        return;
    }
    std::vector<Rect> narrowed;
    for (const Rect& r : clip_) {
        Rect i = r.Intersect(device);
        if (!i.IsEmpty())
            narrowed.push_back(i);
    }
    clip_ = std::move(narrowed);
}

void Surface::ResetClip() {
    clip_.clear();
    clipped_ = false;
}

const Font* Surface::SelectFont(const Font* font) {
    // The default font is returned in place of null, so the result can be dereferenced and passed
    // back to SelectFont later. The surface keeps only the pointer, so a font must outlive its
    // selection.
    const Font* old = font_ ? font_ : &Font::Default();
    font_ = font;
    return old;
}

const Font& Surface::CurrentFont() const {
    return font_ ? *font_ : Font::Default();
}

// Target and observer are not part of the state. Restore after selecting another bitmap would
// therefore apply the old origin and clip to the new one.
Surface::State Surface::Save() const {
    return {textColour_, backColour_, font_, origin_, clip_, clipped_};
}

void Surface::Restore(const State& state) {
    textColour_ = state.textColour;
    backColour_ = state.backColour;
    font_ = state.font;
    origin_ = state.origin;
    clip_ = state.clip;
    clipped_ = state.clipped;
}

// Calls `f` with device rectangles that are non-empty and inside the target, which is what lets
// callers write pixels unchecked. With no target, or nothing visible, `f` is not called.
template <typename F>
void Surface::ForEachClip(const Rect& device, F&& f) {
    if (!target_)
        return;
    const Rect area = device.Intersect(target_->Bounds());
    if (area.IsEmpty())
        return;
    if (!clipped_) {
        f(area);
        return;
    }
    for (const Rect& c : clip_) {
        const Rect piece = area.Intersect(c);
        if (!piece.IsEmpty())
            f(piece);
    }
}

void Surface::FillRect(const Rect& rect, Colour colour) {
    const Pixel p = ToPixel(colour);
    ForEachClip(ToDevice(rect), [&](const Rect& r) {
        FillBlock(*target_, r, p);
        // Text covered by the fill is no longer visible, so the text layer is cleared over the
        // same piece.
        target_->Text().Erase(r);
    });
}

void Surface::FrameRect(const Rect& rect, Colour colour) {
    if (rect.IsEmpty())
        return;
    // The top and bottom strips take the corners and the sides fit between them. For {0, 0, 4, 3}
    // the rows are y = 0 and y = 2, and the sides are single pixels at x = 0 and x = 3.
    FillRect({rect.left, rect.top, rect.right, rect.top + 1}, colour);
    FillRect({rect.left, rect.bottom - 1, rect.right, rect.bottom}, colour);
    FillRect({rect.left, rect.top + 1, rect.left + 1, rect.bottom - 1}, colour);
    FillRect({rect.right - 1, rect.top + 1, rect.right, rect.bottom - 1}, colour);
}

void Surface::InvertRect(const Rect& rect) {
    // Inverting keeps text readable, so the text layer is left alone.
    ForEachClip(ToDevice(rect), [&](const Rect& r) {
        const Rect d = Raster(r, target_->Scale());
        for (int y = d.top; y < d.bottom; ++y) {
            // The XOR flips the three colour channels and keeps the alpha byte, so inverting the
            // same area a second time restores it.
            Pixel* row = RasterRow(*target_, y);
            for (int x = d.left; x < d.right; ++x)
                row[x] = row[x] ^ 0x00FFFFFFu;
        }
    });
}

// One logical pixel, which on a target of scale 2 fills a 2 by 2 raster block. The text layer is
// not changed.
void Surface::SetPixel(Point p, Colour colour) {
    const Pixel px = ToPixel(colour);
    const Point d{p.x + origin_.x, p.y + origin_.y};
    ForEachClip({d.x, d.y, d.x + 1, d.y + 1}, [&](const Rect& r) { FillBlock(*target_, r, px); });
}

// Reading ignores the clip; only the target's bounds matter.
Colour Surface::GetPixel(Point p) const {
    if (!target_)
        return kNoColour;
    const Point d{p.x + origin_.x, p.y + origin_.y};
    if (!target_->Bounds().Contains(d))
        return kNoColour;
    return target_->ColourAt(d.x, d.y);
}

void Surface::DrawLine(Point from, Point to, Colour colour) {
    // Lines are thin decoration (control borders, tree lines): the text layer
    // is left alone.
    if (!target_)
        return;
    const Pixel px = ToPixel(colour);
    int x0 = from.x + origin_.x, y0 = from.y + origin_.y;
    const int x1 = to.x + origin_.x, y1 = to.y + origin_.y;
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    const Rect bounds = target_->Bounds();
    // Each point is tested here because the line does not go through ForEachClip and FillBlock
    // does no checks.
    auto plot = [&](int x, int y) {
        if (!bounds.Contains(Point{x, y}))
            return;
        if (clipped_) {
            bool inside = false;
            for (const Rect& c : clip_)
                inside = inside || c.Contains(Point{x, y});
            if (!inside)
                return;
        }
        FillBlock(*target_, {x, y, x + 1, y + 1}, px);
    };
    // Bresenham's algorithm with dy held negative, so one error term serves all directions. From
    // (0, 0) to (3, 1), err starts at 3 - 1 = 2 and the points are (0, 0), (1, 0), (2, 1). The
    // loop stops on reaching the end point, so equal ends draw nothing.
    int err = dx + dy;
    while (x0 != x1 || y0 != y1) {
        plot(x0, y0);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

int Surface::DrawText(Point origin, std::u16string_view text, const Rect& clip,
                      TextBackground background) {
    const Font& font = CurrentFont();
    const FontMetrics& m = font.Metrics();
    const Point o{origin.x + origin_.x, origin.y + origin_.y};
    const bool opaque = background == TextBackground::Opaque;

    // xs[i] is the device x of the left edge of unit i, and the extra last entry is the right edge
    // of the text. The glyphs, the returned advance and the recorded run all use these positions.
    std::vector<int> xs(text.size() + 1);
    xs[0] = o.x;
    for (std::size_t i = 0; i < text.size(); ++i)
        xs[i + 1] = xs[i] + font.AdvanceAt(text, i);
    const int advance = xs.back() - o.x;

    const Rect clipDevice = ToDevice(clip);
    static std::uint64_t outputs = 0;  // one thread draws
    const std::uint64_t serial = ++outputs;
    // Reported before the early returns, so empty text, text clipped away and text on a surface
    // without a target reach the observer too.
    if (observer_) {
        observer_->OnTextOutput(
            {clipDevice, o, text, textColour_, backColour_, opaque, target_, serial});
    }
    if (!target_ || text.empty())
        return advance;

    const Rect cells{o.x, o.y, xs.back(), o.y + m.height};
    const Rect area = cells.Intersect(clipDevice);
    if (area.IsEmpty())
        return advance;

    const Pixel fore = ToPixel(textColour_);
    const Pixel back = ToPixel(backColour_);
    const int baseline = o.y + m.ascent;
    const bool underline = font.Description().underline != 0;
    const bool strike = font.Description().strikeOut != 0;
    // Thickness grows with the font: a height of 13 gives 13 / 14 = 0, raised to 1, and a height
    // of 28 gives 2.
    const int lineThickness = std::max(1, m.height / 14);
    // On a bitmap of scale k the cells are k times larger in raster pixels and
    // the glyphs are rasterised at k times the font's size to fill them.
    const int k = target_->Scale();
    GlyphCache& glyphs = font.Glyphs(k);
    const int rasterBaseline = baseline * k;

    ForEachClip(area, [&](const Rect& r) {
        if (opaque)
            FillBlock(*target_, r, back);
        const Rect rr = Raster(r, k);
        for (std::size_t i = 0; i < text.size(); ++i) {
            // Units starting at or beyond the right edge are skipped together. Those to the left
            // still run, since a glyph may reach out of its cell into the piece.
            if (xs[i] >= r.right)
                break;
            char16_t u = text[i];
            char32_t cp = u;
            bool pair = false;
            if (IsHigh(u) && i + 1 < text.size() && IsLow(text[i + 1])) {
                // Joins a surrogate pair into one code point: D83D DE00 gives 10000 + (3D << 10) +
                // 200 = 1F600, all in hex. A half without its partner is drawn as the box glyph.
                cp = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
                pair = true;
            } else if (IsHigh(u) || IsLow(u)) {
                cp = kBoxGlyph;
            }
            const Glyph& g = glyphs.Get(cp);
            const int gx = xs[i] * k + g.left;
            const int gy = rasterBaseline - g.top;
            int x0 = std::max(gx, rr.left), x1 = std::min(gx + g.width, rr.right);
            // Such a glyph must not spill into its neighbours. Its room is at least one average
            // character width, even when its own advance is smaller.
            if (g.clipToCell) {
                x0 = std::max(x0, xs[i] * k);
                x1 = std::min(x1, std::max(xs[i + 1], xs[i] + m.averageCharWidth) * k);
            }
            const int y0 = std::max(gy, rr.top), y1 = std::min(gy + g.height, rr.bottom);
            for (int y = y0; y < y1; ++y) {
                Pixel* row = RasterRow(*target_, y);
                const std::uint8_t* cov =
                    g.coverage.data() + static_cast<std::size_t>(y - gy) * g.width;
                for (int x = x0; x < x1; ++x) {
                    const unsigned a = cov[x - gx];
                    if (a == 0)
                        continue;
                    row[x] = a == 255 ? fore : Blend(row[x], fore, a);
                }
            }
            if (pair)
                ++i;  // the second unit's cell stays background
        }
        // Lines are cut to the current piece because FillBlock does not clip. They span all the
        // cells, blanks included.
        auto line = [&](int top) {
            FillBlock(*target_,
                      Rect{cells.left, top, cells.right, top + lineThickness}.Intersect(r), fore);
        };
        // The underline is kept inside the cell: with height 13, ascent 12 and thickness 1 at the
        // top of the target, min(13, 12) puts it on row 12, the last one.
        if (underline)
            line(std::min(baseline + 1, cells.bottom - lineThickness));
        if (strike)
            line(baseline - m.ascent / 3);

        // Every piece records the whole run together with the rectangle it was painted in. Pieces
        // of one call share a serial, so they can be recognised as one output.
        TextRun run;
        run.cells = cells;
        run.text.assign(text);
        run.x = xs;
        run.textColour = textColour_;
        run.backColour = backColour_;
        run.serial = serial;
        target_->Text().Add(std::move(run), r);
    });
    return advance;
}

void Surface::Copy(const Rect& dest, const Surface& source, Point sourcePoint) {
    if (!target_ || !source.target_)
        return;
    const Bitmap& src = *source.target_;
    const Rect d = ToDevice(dest);
    // Device offset from the source to the destination.
    const int dx = d.left - (sourcePoint.x + source.origin_.x);
    // Subtracting dx and dy turns a destination point back into a source point. Moving the
    // source's bounds the other way limits the copy to pixels that exist: a source 15 wide copied
    // from 0 to x = 10 stops at x = 25, and the rest of `dest` is untouched. The source's own clip
    // plays no part.
    const int dy = d.top - (sourcePoint.y + source.origin_.y);
    const Rect fromSource = src.Bounds().Offset(dx, dy);
    // Aliasing: when copying a bitmap onto itself the layer is read first.
    ForEachClip(d.Intersect(fromSource), [&](const Rect& r) {
        CopyPixels(*target_, r, src, {r.left - dx, r.top - dy});
        target_->Text().CopyFrom(src.Text(), r.Offset(-dx, -dy), dx, dy);
    });
}

void Surface::DrawBitmap(Point dest, const Bitmap& bitmap, const Rect& source) {
    if (!target_)
        return;
    const Rect s = source.Intersect(bitmap.Bounds());
    // The offset comes from the rectangle as given, not from the clipped one, so what is left
    // keeps its place. With dest.x = 100, origin 0 and source.left = -5, column 0 of the bitmap
    // lands at 105.
    const int dx = dest.x + origin_.x - source.left;
    const int dy = dest.y + origin_.y - source.top;
    ForEachClip(s.Offset(dx, dy), [&](const Rect& r) {
        CopyPixels(*target_, r, bitmap, {r.left - dx, r.top - dy});
        target_->Text().CopyFrom(bitmap.Text(), r.Offset(-dx, -dy), dx, dy);
    });
}

void Surface::DrawBitmapTransparent(Point dest, const Bitmap& bitmap, const Rect& source,
                                    Colour transparent) {
    if (!target_)
        return;
    const Pixel key = ToPixel(transparent);
    const Rect s = source.Intersect(bitmap.Bounds());
    const int dx = dest.x + origin_.x - source.left;
    const int dy = dest.y + origin_.y - source.top;
    ForEachClip(s.Offset(dx, dy), [&](const Rect& r) {
        const int left = r.left * target_->Scale();
        const int w = r.Width() * target_->Scale();
        // Used only when the scales agree; the entries in `columns` already count from the start
        // of the source row.
        const int from = (r.left - dx) * bitmap.Scale();
        ForEachMappedRow(*target_, r, bitmap, {r.left - dx, r.top - dy}, false,
                         [&](int y, int fromY, const std::vector<int>& columns) {
                             Pixel* out = RasterRow(*target_, y) + left;
                             const Pixel* in = RasterRow(bitmap, fromY);
                             for (int x = 0; x < w; ++x) {
                                 // Alpha is forced to full before the comparison, so only the
                                 // colour decides whether a pixel matches the key. The text layer
                                 // is left as it is.
                                 const Pixel p =
                                     (columns.empty() ? in[from + x]
                                                      : in[columns[static_cast<std::size_t>(x)]]) |
                                     0xFF000000u;
                                 if (p != key)
                                     out[x] = p;
                             }
                         });
    });
}

void Surface::ScrollPixels(const Rect& area, int dx, int dy) {
    if (!target_)
        return;
    const Rect a = ToDevice(area).Intersect(target_->Bounds());
    // The part of the area whose source also lies in the area. For rows 0 to 100 and dy = -10,
    // rows 0 to 90 are written from rows 10 to 100. A shift as large as the area leaves nothing,
    // and neither pixels nor text change.
    const Rect d = a.Intersect(a.Offset(dx, dy));
    if (d.IsEmpty())
        return;
    CopyPixels(*target_, d, *target_, {d.left - dx, d.top - dy});
    target_->Text().Scroll(a, dx, dy);
}

}  // namespace platform
