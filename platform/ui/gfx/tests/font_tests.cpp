/*
 * Checks fonts from description to drawn pixels: the description's memory layout, the choice of
 * family, the metrics, rejected requests and the styles. Style tests draw through a Surface into a
 * small white Bitmap and count the pixels that changed, comparing counts instead of exact images
 * so that they do not depend on one rasteriser's shapes. Results depend on the installed fonts, so
 * family checks accept alternatives and one test skips itself when its face is absent.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <utility>

#include "platform/ui/gfx/font.h"
#include "platform/ui/gfx/surface.h"

namespace platform {
namespace {

FontDescription Face(std::u16string_view name, int height, int weight = 400, bool italic = false) {
    FontDescription d;
    d.height = height;
    d.weight = weight;
    d.italic = italic ? 1 : 0;
    d.SetFaceName(name);
    return d;
}

// Pixels that are not the background, in a rectangle.
int Ink(const Bitmap& b, const Rect& r, Colour back = Rgb(255, 255, 255)) {
    // A faint antialiased pixel counts as much as a solid one, so this measures the area touched,
    // not its darkness.
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x)
            n += b.ColourAt(x, y) != back;
    }
    return n;
}

TEST(FontDescription, HasTheStoredLayout) {
    // The name starts at byte 28 and holds 32 two-byte units: 28 + 64 = 92. Reordering or resizing
    // a field breaks these offsets.
    EXPECT_EQ(sizeof(FontDescription), 92u);
    EXPECT_EQ(offsetof(FontDescription, height), 0u);
    EXPECT_EQ(offsetof(FontDescription, weight), 16u);
    EXPECT_EQ(offsetof(FontDescription, italic), 20u);
    EXPECT_EQ(offsetof(FontDescription, charSet), 23u);
    EXPECT_EQ(offsetof(FontDescription, pitchAndFamily), 27u);
    EXPECT_EQ(offsetof(FontDescription, faceName), 28u);

    FontDescription d;
    d.SetFaceName(u"A face name that is much longer than thirty-one units");
    // A longer name is cut to 31 units so that the last of the 32 stays free for the terminator.
    EXPECT_EQ(d.FaceName().size(), 31u);
    EXPECT_EQ(d.faceName[31], u'\0');
}

TEST(Font, ResolvesTheFacesTheEditorNames) {
    auto courier = Font::Create(Face(u"Courier New", -10));
    ASSERT_TRUE(courier);
    // Liberation Mono is installed by the set-up script; DejaVu Sans Mono otherwise.
    EXPECT_TRUE(courier->ResolvedFamily() == "Liberation Mono" ||
                courier->ResolvedFamily() == "DejaVu Sans Mono")
        << courier->ResolvedFamily();
    EXPECT_TRUE(courier->Metrics().fixedPitch);

    auto tahoma = Font::Create(Face(u"Tahoma", -12));
    ASSERT_TRUE(tahoma);
    EXPECT_TRUE(tahoma->ResolvedFamily() == "DejaVu Sans" ||
                tahoma->ResolvedFamily() == "Liberation Sans")
        << tahoma->ResolvedFamily();
    EXPECT_FALSE(tahoma->Metrics().fixedPitch);

    // An unknown face is not an error: creation still succeeds, with some family in its place.
    auto unknown = Font::Create(Face(u"No Such Face At All", -12));
    ASSERT_TRUE(unknown);
    EXPECT_FALSE(unknown->ResolvedFamily().empty());
}

TEST(Font, HeightsFollowTheDeviceRule) {
    // 8 points at 96 dpi: character height 10 pixels.
    auto small = Font::Create(Face(u"Courier New", -10));
    ASSERT_TRUE(small);
    const FontMetrics& m = small->Metrics();
    EXPECT_EQ(m.height, m.ascent + m.descent);
    EXPECT_GE(m.height, 10);
    EXPECT_LE(m.height, 13);
    // Internal leading is what the cell height adds to the requested character height of 10.
    EXPECT_EQ(m.internalLeading, m.height - 10);
    EXPECT_EQ(m.averageCharWidth, 6);  // Courier's advance is 0.6 em
    EXPECT_EQ(small->TextExtent(u"X"), (Size{6, m.height}));
    // The tab and the control character take one cell each like the letters, so four units give 4
    // * 6 = 24.
    EXPECT_EQ(small->TextExtent(u"a\tb\x01"), (Size{24, m.height}));

    // A positive height asks for the cell height.
    for (int cell : {12, 16, 24}) {
        auto f = Font::Create(Face(u"Courier New", cell));
        ASSERT_TRUE(f);
        // A tolerance of one pixel, since the size that fits a given cell may not come out exact.
        EXPECT_NEAR(f->Metrics().height, cell, 1) << cell;
    }
    // Height 0 is a usable default size.
    auto zero = Font::Create(Face(u"Tahoma", 0));
    ASSERT_TRUE(zero);
    EXPECT_GT(zero->Metrics().height, 8);
}

TEST(Font, CreationFailsForDescriptionsOutOfRange) {
    // Each case spoils one value of an otherwise usable request: the height, then the weight, then
    // a negative width.
    EXPECT_FALSE(Font::Create(Face(u"Courier New", -5000)));
    EXPECT_FALSE(Font::Create(Face(u"Courier New", -10, 2000)));
    FontDescription wide = Face(u"Courier New", -10);
    wide.width = -3;
    EXPECT_FALSE(Font::Create(wide));
}

TEST(Font, BoldAndItalicChangeTheGlyphs) {
    auto plain = Font::Create(Face(u"Courier New", -16));
    auto bold = Font::Create(Face(u"Courier New", -16, 700));
    auto italic = Font::Create(Face(u"Courier New", -16, 400, true));
    ASSERT_TRUE(plain && bold && italic);
    // The cell stays the same, so columns line up in every style.
    EXPECT_EQ(bold->Metrics().averageCharWidth, plain->Metrics().averageCharWidth);
    // Draws the same two letters on a fresh white bitmap for each style, so differences in ink
    // come from the font alone.
    auto draw = [](const Font& f) {
        Bitmap b;
        EXPECT_TRUE(b.Resize(40, 30, Rgb(255, 255, 255)));
        Surface s(b);
        s.SelectFont(&f);
        s.SetTextColour(Rgb(0, 0, 0));
        s.DrawText({0, 0}, u"lI", b.Bounds());
        return b;
    };
    Bitmap p = draw(*plain), bo = draw(*bold), it = draw(*italic);
    EXPECT_GT(Ink(bo, bo.Bounds()), Ink(p, p.Bounds()));
    // The first 10 columns hold roughly the first letter, as 0.6 of 16 pixels is 9.6. A slant
    // moves its ink, so the counts should differ.
    EXPECT_NE(Ink(it, {0, 0, 10, 30}), Ink(p, {0, 0, 10, 30}));
}

TEST(Font, BoldIsSynthesisedForAFaceWithoutABoldVariant) {
    // The math face of the DejaVu family has one regular style only.
    auto plain = Font::Create(Face(u"DejaVu Math TeX Gyre", -16));
    auto bold = Font::Create(Face(u"DejaVu Math TeX Gyre", -16, 700));
    ASSERT_TRUE(plain && bold);
    // Creation falls back to another face when this one is missing, so a non-null font is not
    // enough; the resolved name has to be checked before the comparison means anything.
    if (plain->ResolvedFamily() != "DejaVu Math TeX Gyre") {
        GTEST_SKIP() << "DejaVu Math TeX Gyre is not installed";
    }
    Bitmap a, b;
    // The same drawing for both fonts, with the surface's default black text on white.
    for (auto [font, bitmap] : {std::pair{plain.get(), &a}, std::pair{bold.get(), &b}}) {
        EXPECT_TRUE(bitmap->Resize(40, 30, Rgb(255, 255, 255)));
        Surface s(*bitmap);
        s.SelectFont(font);
        s.DrawText({0, 0}, u"lI", bitmap->Bounds());
    }
    EXPECT_GT(Ink(b, b.Bounds()), Ink(a, a.Bounds()));
}

TEST(Font, WidthUnderlineAndStrikeOut) {
    FontDescription wide = Face(u"Courier New", -10);
    wide.width = 10;
    auto w = Font::Create(wide);
    ASSERT_TRUE(w);
    EXPECT_NEAR(w->Metrics().averageCharWidth, 10, 1);

    // One pass for underline and one for strike-out, each with the other switched off, so a line
    // found can only come from the style under test.
    for (bool strike : {false, true}) {
        FontDescription d = Face(u"Courier New", -16);
        (strike ? d.strikeOut : d.underline) = 1;
        auto f = Font::Create(d);
        ASSERT_TRUE(f);
        Bitmap b;
        EXPECT_TRUE(b.Resize(60, 30, Rgb(255, 255, 255)));
        Surface s(b);
        s.SelectFont(f.get());
        s.DrawText({0, 0}, u"   ", b.Bounds());  // blanks: any ink is the line
        const int width = 3 * f->Metrics().averageCharWidth;
        int fullRows = 0;
        for (int y = 0; y < f->Metrics().height; ++y) {
            // A row counts only when inked across all three cells, which proves that the line runs
            // unbroken under blanks.
            fullRows += Ink(b, {0, y, width, y + 1}) == width;
        }
        EXPECT_GE(fullRows, 1) << (strike ? "strike-out" : "underline");
        // Nothing may be drawn to the right of the text's advance.
        EXPECT_EQ(Ink(b, {width, 0, 60, 30}), 0);
    }
}

TEST(Font, LogicalDpiIsSettable) {
    EXPECT_EQ(LogicalDpi(), 96);
    SetLogicalDpi(192);
    EXPECT_EQ(LogicalDpi(), 192);
    SetLogicalDpi(0);  // ignored
    EXPECT_EQ(LogicalDpi(), 192);
    // The setting outlives this test, and the height checks assume 96, so it is put back.
    SetLogicalDpi(96);
}

}  // namespace
}  // namespace platform
