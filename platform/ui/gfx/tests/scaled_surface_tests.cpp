// Drawing on bitmaps of a scale above 1: the layout of scale 1 at the
// raster's resolution.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/ui/gfx/font.h"
#include "platform/ui/gfx/png.h"
#include "platform/ui/gfx/surface.h"

namespace platform {
namespace {

constexpr Colour kWhite = Rgb(255, 255, 255);
constexpr Colour kRed = Rgb(255, 0, 0);
constexpr Colour kBlue = Rgb(0, 0, 255);
constexpr Colour kBlack = Rgb(0, 0, 0);

std::unique_ptr<Font> Courier(int height) {
    FontDescription d;
    d.height = height;
    d.weight = 400;
    d.SetFaceName(u"Courier New");
    return Font::Create(d);
}

// True when the raster of `scaled` is `plain`'s with every pixel a square of
// the scale; the first pixel that differs goes into `where`.
bool IsNearestUpscale(const Bitmap& plain, const Bitmap& scaled, std::string& where) {
    const int k = scaled.Scale();
    if (plain.Dimensions() != scaled.Dimensions() || plain.Scale() != 1) {
        where = "sizes differ";
        return false;
    }
    for (int y = 0; y < scaled.RasterHeight(); ++y) {
        for (int x = 0; x < scaled.RasterWidth(); ++x) {
            if (scaled.RasterPixelAt(x, y) != plain.PixelAt(x / k, y / k)) {
                where = "raster (" + std::to_string(x) + ", " + std::to_string(y) + ")";
                return false;
            }
        }
    }
    return true;
}

// The part of the raster whose colour is not `back`, cut out: what a glyph left.
struct Ink {
    Rect box;
    std::vector<Pixel> pixels;
};
Ink InkOf(const Bitmap& b, Pixel back) {
    Ink ink;
    ink.box = {b.RasterWidth(), b.RasterHeight(), 0, 0};
    for (int y = 0; y < b.RasterHeight(); ++y) {
        for (int x = 0; x < b.RasterWidth(); ++x) {
            if (b.RasterPixelAt(x, y) == back)
                continue;
            ink.box = {std::min(ink.box.left, x), std::min(ink.box.top, y),
                       std::max(ink.box.right, x + 1), std::max(ink.box.bottom, y + 1)};
        }
    }
    for (int y = ink.box.top; y < ink.box.bottom; ++y) {
        for (int x = ink.box.left; x < ink.box.right; ++x)
            ink.pixels.push_back(b.RasterPixelAt(x, y));
    }
    return ink;
}

// Shapes drawn the same on a bitmap of scale 1 and on larger ones: the larger
// rasters are the small one's pixels made squares, so positions, clips and
// line widths all follow the scale.
TEST(ScaledSurface, ShapesCoverTheRasterOfTheirLogicalPixels) {
    const struct {
        const char* name;
        std::function<void(Surface&)> draw;
    } cases[] = {
        {"fill with origin and two clips",
         [](Surface& s) {
             const Rect clips[] = {{0, 0, 20, 40}, {25, 5, 40, 40}};
             s.SetClipRects(clips);
             s.SetOrigin({3, 2});
             s.FillRect({0, 0, 30, 20}, kRed);
         }},
        {"frame one pixel wide",
         [](Surface& s) {
             s.FrameRect({4, 4, 30, 20}, kBlack);
         }},
        {"lines across and aslant",
         [](Surface& s) {
             s.DrawLine({0, 3}, {39, 3}, kBlue);
             s.DrawLine({2, 2}, {30, 25}, kRed);
             s.DrawLine({35, 29}, {35, 0}, kBlack);
         }},
        {"single pixels and inversion",
         [](Surface& s) {
             s.SetPixel({7, 9}, kRed);
             s.SetPixel({39, 29}, kBlue);
             s.FillRect({10, 10, 20, 20}, kBlue);
             s.InvertRect({15, 5, 25, 15});
         }},
        {"scrolled up and sideways",
         [](Surface& s) {
             s.FillRect({0, 0, 40, 10}, kRed);
             s.FillRect({5, 10, 15, 20}, kBlue);
             s.ScrollPixels({0, 0, 40, 30}, 3, -4);
         }},
        {"copied onto itself, overlapping",
         [](Surface& s) {
             for (int x = 0; x < 40; ++x)
                 s.FillRect({x, 0, x + 1, 30}, Rgb(x * 6, 0, 0));
             s.Copy({5, 2, 40, 30}, s, {0, 0});
         }},
    };
    for (const auto& c : cases) {
        Bitmap plain;
        ASSERT_TRUE(plain.Resize(40, 30, kWhite));
        Surface p(plain);
        c.draw(p);
        for (int scale : {2, 3}) {
            Bitmap scaled;
            ASSERT_TRUE(scaled.Resize(40, 30, scale, kWhite));
            Surface s(scaled);
            c.draw(s);
            std::string where;
            EXPECT_TRUE(IsNearestUpscale(plain, scaled, where))
                << c.name << " at scale " << scale << ": " << where;
            EXPECT_EQ(s.GetPixel({12, 12}), p.GetPixel({12, 12})) << c.name;
        }
    }
}

// Text on a bitmap of scale 2 is the font rasterised at twice its size (the
// same glyph as a font of twice the height draws at scale 1), in the cells of
// scale 1, and its text layer is the same as at scale 1.
TEST(ScaledSurface, TextIsRasterisedAtTheScaledSizeInTheSameCells) {
    const auto small = Courier(-12);
    const auto large = Courier(-24);
    ASSERT_TRUE(small && large);
    for (std::u16string_view glyph : {u"g", u"W", u"@"}) {
        Bitmap scaled;
        ASSERT_TRUE(scaled.Resize(30, 30, 2, kWhite));
        Surface s(scaled);
        s.SelectFont(small.get());
        s.DrawText({5, 4}, glyph, {0, 0, 30, 30}, TextBackground::Transparent);

        Bitmap reference;
        ASSERT_TRUE(reference.Resize(60, 60, kWhite));
        Surface r(reference);
        r.SelectFont(large.get());
        r.DrawText({10, 8}, glyph, {0, 0, 60, 60}, TextBackground::Transparent);

        const Ink drawn = InkOf(scaled, ToPixel(kWhite));
        const Ink wanted = InkOf(reference, ToPixel(kWhite));
        ASSERT_FALSE(wanted.pixels.empty());
        EXPECT_EQ(drawn.box.Width(), wanted.box.Width()) << "glyph " << char(glyph[0]);
        EXPECT_EQ(drawn.box.Height(), wanted.box.Height()) << "glyph " << char(glyph[0]);
        EXPECT_TRUE(drawn.pixels == wanted.pixels) << "glyph " << char(glyph[0]);
        // Where the pen was: within a pixel or two of the large font's place.
        EXPECT_LE(std::abs(drawn.box.left - wanted.box.left), 2);
        EXPECT_LE(std::abs(drawn.box.top - wanted.box.top), 2);
    }

    // A row of text: opaque cells cover exactly the raster of the cells of
    // scale 1, the text layer is logical, and the glyphs are not the small
    // font's pixels made squares.
    Bitmap plain, scaled;
    ASSERT_TRUE(plain.Resize(120, 20, kWhite));
    ASSERT_TRUE(scaled.Resize(120, 20, 2, kWhite));
    for (Bitmap* b : {&plain, &scaled}) {
        Surface s(*b);
        s.SelectFont(small.get());
        s.SetBackColour(kBlue);
        s.SetTextColour(kWhite);
        EXPECT_EQ(s.DrawText({3, 2}, u"sharp text", {0, 0, 120, 20}),
                  10 * small->Metrics().averageCharWidth);
    }
    ASSERT_EQ(scaled.Text().Rows().size(), 1u);
    EXPECT_EQ(scaled.Text().Rows()[0].cells, plain.Text().Rows()[0].cells);
    EXPECT_TRUE(scaled.Text().Contains(u"sharp text"));
    const Rect cells = plain.Text().Rows()[0].cells;
    int blueOutside = 0, mixedSquares = 0;
    for (int y = 0; y < scaled.RasterHeight(); ++y) {
        for (int x = 0; x < scaled.RasterWidth(); ++x) {
            const bool inside = cells.Contains(Point{x / 2, y / 2});
            blueOutside += !inside && scaled.RasterPixelAt(x, y) == ToPixel(kBlue);
            if (!inside) {
                EXPECT_EQ(scaled.RasterPixelAt(x, y), ToPixel(kWhite)) << x << "," << y;
            }
        }
    }
    for (int y = cells.top; y < cells.bottom; ++y) {
        for (int x = cells.left; x < cells.right; ++x) {
            const Pixel a = scaled.RasterPixelAt(2 * x, 2 * y);
            mixedSquares += a != scaled.RasterPixelAt(2 * x + 1, 2 * y) ||
                            a != scaled.RasterPixelAt(2 * x, 2 * y + 1) ||
                            a != scaled.RasterPixelAt(2 * x + 1, 2 * y + 1);
        }
    }
    EXPECT_EQ(blueOutside, 0);
    EXPECT_GT(mixedSquares, 40) << "the text looks like the small font's pixels doubled";
}

// Bitmaps of scale 1 (icons, resources) drawn on a larger scale take the
// nearest pixel; memory surfaces made for a scaled surface compose at its
// scale, so what they copy back keeps its resolution.
TEST(ScaledSurface, BitmapsOfOtherScalesTakeTheNearestPixel) {
    Bitmap icon;
    ASSERT_TRUE(icon.Resize(3, 2, kWhite));
    {
        Surface paint(icon);
        paint.SetPixel({0, 0}, kRed);
        paint.SetPixel({2, 1}, kBlue);
    }
    Bitmap plain, scaled;
    ASSERT_TRUE(plain.Resize(20, 10, kBlack));
    ASSERT_TRUE(scaled.Resize(20, 10, 2, kBlack));
    for (Bitmap* b : {&plain, &scaled}) {
        Surface s(*b);
        s.DrawBitmap({1, 1}, icon);
        s.DrawBitmapTransparent({10, 5}, icon, icon.Bounds(), kWhite);
        s.DrawBitmap({15, 0}, icon, {1, 0, 3, 2});
    }
    std::string where;
    EXPECT_TRUE(IsNearestUpscale(plain, scaled, where)) << where;

    Bitmap screen;
    ASSERT_TRUE(screen.Resize(40, 20, 2, kWhite));
    Surface onScreen(screen);
    Surface memory = Surface::CreateCompatible(onScreen);
    EXPECT_EQ(memory.Scale(), 2);
    auto row = Surface::CreateCompatibleBitmap(memory, 40, 10);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->Scale(), 2);
    memory.SelectBitmap(row.get());
    const auto font = Courier(-8);
    ASSERT_TRUE(font);
    memory.SelectFont(font.get());
    memory.DrawText({0, 0}, u"row", {0, 0, 40, 10});
    onScreen.Copy({0, 5, 40, 15}, memory, {0, 0});
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 80; ++x)
            ASSERT_EQ(screen.RasterPixelAt(x, 10 + y), row->RasterPixelAt(x, y)) << x << "," << y;
    }
    EXPECT_TRUE(screen.Text().Contains(u"row"));

    // A scaled screen copied into a bitmap of scale 1 keeps one pixel of each square.
    Bitmap small;
    ASSERT_TRUE(small.Resize(40, 20, kBlack));
    Surface down(small);
    down.DrawBitmap({0, 0}, screen);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(small.PixelAt(x, y), screen.PixelAt(x, y)) << x << "," << y;
    }
}

TEST(ScaledSurface, SizesAndPicturesAreTheRaster) {
    EXPECT_FALSE(Bitmap::Create(10, 10, kWhite, 0));
    EXPECT_FALSE(Bitmap::Create(10, 10, kWhite, Bitmap::kMaxScale + 1));
    EXPECT_FALSE(Bitmap::Create(9000, 10, kWhite, 2));  // a raster beyond 16384
    auto b = Bitmap::Create(48, 32, kWhite, 2);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Dimensions(), (Size{48, 32}));
    EXPECT_EQ(b->RasterWidth(), 96);
    EXPECT_EQ(b->RasterHeight(), 64);
    ASSERT_TRUE(b->Resize(10, 5, kRed));  // keeps its scale
    EXPECT_EQ(b->Scale(), 2);
    EXPECT_EQ(b->RasterWidth(), 20);

    ASSERT_TRUE(b->Resize(48, 32, kWhite));
    Surface s(*b);
    s.FillRect({0, 0, 10, 10}, kRed);
    s.SetPixel({47, 31}, kBlue);
    const auto dir =
        std::filesystem::temp_directory_path() / ("tessel-scaled-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "twice.png").string();
    ASSERT_TRUE(WritePng(*b, path));
    auto back = ReadPng(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Dimensions(), (Size{96, 64}));
    EXPECT_EQ(back->ColourAt(19, 19), kRed);
    EXPECT_EQ(back->ColourAt(20, 19), kWhite);
    EXPECT_EQ(back->ColourAt(94, 62), kBlue);
    EXPECT_EQ(back->ColourAt(95, 63), kBlue);
    EXPECT_EQ(back->ColourAt(93, 63), kWhite);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace platform
