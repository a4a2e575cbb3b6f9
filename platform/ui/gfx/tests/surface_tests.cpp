/*
 * Draws on small bitmaps through a Surface and then checks the result by counting pixels of an
 * exact colour or reading single ones. Most tests share a fixture with a white 100 by 60 bitmap
 * and a fixed pitch font, whose cell width and line height give the expected areas. Besides the
 * pixels, a bitmap carries a text layer, which has to follow drawing, copying and scrolling.
 * Surfaces refer to bitmaps and fonts they do not own, so these are declared first or stay
 * selected only while they live.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/gfx/font.h"
#include "platform/ui/gfx/image_list.h"
#include "platform/ui/gfx/surface.h"

namespace platform {
namespace {

constexpr Colour kWhite = Rgb(255, 255, 255);
constexpr Colour kRed = Rgb(255, 0, 0);
constexpr Colour kBlue = Rgb(0, 0, 255);
constexpr Colour kBlack = Rgb(0, 0, 0);

std::unique_ptr<Font> Courier(int height = -10) {
    FontDescription d;
    d.height = height;
    d.weight = 400;
    d.SetFaceName(u"Courier New");
    return Font::Create(d);
}

// Takes bitmap coordinates, untouched by a surface's origin, with the right and bottom edges left
// out. Only exact matches count, so the blended edge of a glyph is neither ink nor background
// here.
int Count(const Bitmap& b, const Rect& r, Colour c) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x)
            n += b.ColourAt(x, y) == c;
    }
    return n;
}

// Row by row from the top, so two areas of the same size compare equal only if each pixel does.
std::vector<Colour> Pixels(const Bitmap& b, const Rect& r) {
    std::vector<Colour> out;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x)
            out.push_back(b.ColourAt(x, y));
    }
    return out;
}

class SurfaceTest : public ::testing::Test {
  protected:
    // A fatal failure here keeps the test body from running, so the tests may use the font without
    // checking it.
    void SetUp() override {
        EXPECT_TRUE(screen.Resize(100, 60, kWhite));
        font = Courier();
        ASSERT_TRUE(font);
        cell = font->Metrics().averageCharWidth;
        line = font->Metrics().height;
    }
    Bitmap screen;
    std::unique_ptr<Font> font;
    // The average width serves as the width of each narrow cell, which holds because the font is
    // of fixed pitch.
    int cell = 0;
    int line = 0;
};

// Clip rectangles given to SetClipRects are in device coordinates and do not move with the origin,
// while IntersectClip takes logical ones that do.
TEST_F(SurfaceTest, FillsHonourOriginAndEveryClipRectangle) {
    Surface s(screen);
    s.SetOrigin({10, 5});
    const Rect clips[] = {{0, 0, 20, 100}, {50, 0, 60, 100}};
    s.SetClipRects(clips);
    s.FillRect({0, 0, 80, 10}, kRed);  // device 10..90 x 5..15
    // The fill starts at device x 10, so the first clip leaves 10..20 by 5..15, which is 100
    // pixels. The second leaves 50..60, another 100, and the total below shows that nothing fell
    // between them.
    EXPECT_EQ(Count(screen, {10, 5, 20, 15}, kRed), 100);
    EXPECT_EQ(Count(screen, {50, 5, 60, 15}, kRed), 100);
    EXPECT_EQ(Count(screen, screen.Bounds(), kRed), 200);

    s.IntersectClip({0, 0, 5, 5});  // device 10..15 x 5..10
    s.FillRect({0, 0, 80, 10}, kBlue);
    // The new clip narrows the old ones instead of replacing them: 5 by 5 pixels inside the first,
    // none in the second.
    EXPECT_EQ(Count(screen, screen.Bounds(), kBlue), 25);

    s.ResetClip();
    s.SetOrigin({});
    s.FillRect({-10, -10, 1000, 1000}, kBlack);  // clipped to the bitmap, no overrun
    EXPECT_EQ(Count(screen, screen.Bounds(), kBlack), 6000);
}

TEST_F(SurfaceTest, OpaqueTextPaintsEveryCellAndNothingOutsideTheClip) {
    Surface s(screen);
    s.SelectFont(font.get());
    s.SetBackColour(kRed);
    s.SetTextColour(kBlack);
    // Blanks have no ink, so the whole area of the four cells must be background. The result is
    // the width drawn, not the position reached.
    EXPECT_EQ(s.DrawText({2, 3}, u"    ", {0, 0, 100, 60}), 4 * cell);
    EXPECT_EQ(Count(screen, {2, 3, 2 + 4 * cell, 3 + line}, kRed), 4 * cell * line);
    EXPECT_EQ(Count(screen, screen.Bounds(), kRed), 4 * cell * line);

    // Clipped: two and a half cells of ink and background, the rest untouched.
    Bitmap b;
    ASSERT_TRUE(b.Resize(100, 60, kWhite));
    Surface t(b);
    t.SelectFont(font.get());
    t.SetBackColour(kRed);
    // Ends in the middle of the third cell, so a glyph has to be cut and not just left out. With a
    // cell of 6 this is 15.
    const int right = 2 * cell + cell / 2;
    t.DrawText({0, 0}, u"MMMMMM", {0, 0, right, 60});
    EXPECT_EQ(Count(b, {right, 0, 100, 60}, kWhite), (100 - right) * 60);
    // Blended pixels count as neither colour, so the sum is only required to be above zero.
    EXPECT_GT(Count(b, {0, 0, right, line}, kBlack) + Count(b, {0, 0, right, line}, kRed), 0);
    // Mixing black into red never gives white, so a white pixel would be one that was not painted.
    EXPECT_EQ(Count(b, {0, 0, right, line}, kWhite), 0);
}

TEST_F(SurfaceTest, TransparentTextKeepsTheBackground) {
    Surface s(screen);
    s.SelectFont(font.get());
    s.FillRect({0, 0, 100, 60}, kBlue);
    s.SetBackColour(kRed);
    s.DrawText({0, 0}, u"i", screen.Bounds(), TextBackground::Transparent);
    // The red back colour is set just to show that transparent text ignores it; fewer blue pixels
    // then mean that ink was drawn.
    EXPECT_EQ(Count(screen, screen.Bounds(), kRed), 0);
    EXPECT_LT(Count(screen, screen.Bounds(), kBlue), 6000);
}

TEST_F(SurfaceTest, GlyphsAreRasterisedOnce) {
    auto fresh = Courier(-13);  // a font of its own, so the counter starts at zero
    ASSERT_TRUE(fresh);
    Surface s(screen);
    s.SelectFont(fresh.get());
    EXPECT_EQ(fresh->RasterisedGlyphs(), 0u);
    s.DrawText({0, 0}, u"hello", screen.Bounds());
    EXPECT_EQ(fresh->RasterisedGlyphs(), 4u);  // h e l o
    s.DrawText({0, 0}, u"hello", screen.Bounds());
    s.DrawText({0, 20}, u"hole", screen.Bounds());
    // Neither a repeat nor another word made of the same letters rasterises again, as the glyphs
    // stay with the font.
    EXPECT_EQ(fresh->RasterisedGlyphs(), 4u);
}

TEST_F(SurfaceTest, EveryCharacterShowsSomething) {
    // The bitmap is four cells wide although the texts take one or two, so that ink beyond a
    // character's own cells can be seen.
    auto cellPixels = [&](std::u16string_view text) {
        Bitmap b;
        EXPECT_TRUE(b.Resize(4 * cell, line, kWhite));
        Surface s(b);
        s.SelectFont(font.get());
        s.SetBackColour(kWhite);
        s.DrawText({0, 0}, text, b.Bounds());
        return b;
    };
    // Control characters show as their own pictures, each different.
    const Bitmap c1 = cellPixels(u"\x01"), c2 = cellPixels(u"\x02"),
                 c0 = cellPixels(std::u16string(1, u'\0'));
    EXPECT_LT(Count(c1, c1.Bounds(), kWhite), c1.Width() * c1.Height());
    EXPECT_NE(Pixels(c1, c1.Bounds()), Pixels(c2, c2.Bounds()));
    // The string was built with a length of 1, because a view made from a literal holding just the
    // null would be empty.
    EXPECT_LT(Count(c0, c0.Bounds(), kWhite), c0.Width() * c0.Height());

    // Characters no face has and lone surrogates show the same box.
    const Bitmap lone = cellPixels(u"\xDC80");
    const Bitmap pua = cellPixels(u"\xE123");
    EXPECT_LT(Count(lone, lone.Bounds(), kWhite), lone.Width() * lone.Height());
    // A lone low surrogate and a private use character have nothing in common but the missing
    // glyph, so equal pixels mean the shared box.
    EXPECT_EQ(Pixels(lone, lone.Bounds()), Pixels(pua, pua.Bounds()));

    // A character takes its cells on the grid: East Asian Wide and Fullwidth
    // ones (from the fallback faces) two, drawn across both and not squeezed
    // into one; a surrogate pair is one character of its own width.
    struct Case {
        const char16_t* text;
        int cells;
    };
    const Case cases[] = {
        {u"a", 1},
        {u"\xD835\xDC00", 1},  // U+1D400, a narrow letter outside the BMP
        {u"\x4E2D", 2},        // a CJK ideograph
        {u"\xFF21", 2},        // a fullwidth letter
        {u"\xD83D\xDE00", 2},  // an emoji, a pair
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cells);
        EXPECT_EQ(font->TextExtent(c.text).width, c.cells * cell);
        const Bitmap b = cellPixels(c.text);
        // For the ideograph, cells 0 and 1 must have ink and cells 2 and 3 must stay wholly white.
        // Ink in cell 1 rules out squeezing, and white after it rules out spilling.
        for (int k = 0; k < 4; ++k) {
            const int white = Count(b, {k * cell, 0, (k + 1) * cell, line}, kWhite);
            if (k < c.cells) {
                EXPECT_LT(white, cell * line) << "cell " << k << " has ink";
            } else {
                EXPECT_EQ(white, cell * line) << "cell " << k << " is empty";
            }
        }
    }
}

TEST_F(SurfaceTest, ColoursSaveAndRestore) {
    Surface s(screen);
    s.SetTextColour(kRed);
    s.SetBackColour(kBlue);
    s.SelectFont(font.get());
    const Surface::State saved = s.Save();
    s.SetTextColour(kWhite);
    s.SetBackColour(kBlack);
    s.SelectFont(nullptr);
    s.SetOrigin({3, 3});
    // Brings back the origin as well, though the test set none before saving: it returns to the
    // initial (0, 0).
    s.Restore(saved);
    EXPECT_EQ(s.TextColour(), kRed);
    EXPECT_EQ(s.BackColour(), kBlue);
    EXPECT_EQ(&s.CurrentFont(), font.get());
    EXPECT_EQ(s.Origin(), (Point{0, 0}));
}

// The text view's way: one memory row composed off screen, copied per row.
TEST_F(SurfaceTest, RowsComposedOffScreenLandOnTheScreenWithTheirText) {
    Surface screenSurface(screen);
    Surface memory = Surface::CreateCompatible(screenSurface);
    auto row = Surface::CreateCompatibleBitmap(screenSurface, 100, line);
    ASSERT_TRUE(row);
    Bitmap* old = memory.SelectBitmap(row.get());
    // A new memory surface has no bitmap selected, so there is no earlier one to hand back.
    EXPECT_EQ(old, nullptr);
    memory.SelectFont(font.get());
    const std::u16string lines[] = {u"int main()", u"{", u"  return 0;"};
    // The same row bitmap is used for each line, so whatever a longer line left has to be painted
    // over before the copy.
    for (int i = 0; i < 3; ++i) {
        memory.FillRect({0, 0, 1, line}, kBlue);  // margin
        memory.SetBackColour(kWhite);
        memory.SetTextColour(i == 2 ? kRed : kBlack);
        // Each line is drawn in two pieces to show that adjoining runs become one row of text.
        // DrawText returns the width, so the second piece starts at 1 + 3 * cell for "int".
        int x = 1 + memory.DrawText({1, 0}, lines[i].substr(0, 3), {1, 0, 100, line});
        // substr throws when the start lies beyond the end. For "{" the start is held to 1, which
        // gives an empty second piece.
        memory.DrawText({x, 0}, lines[i].substr(std::min<std::size_t>(3, lines[i].size())),
                        {1, 0, 100, line});
        // Covers the rest of the row after the last character: for "{" from 1 + cell onwards,
        // where "int main()" was before.
        memory.FillRect({1 + static_cast<int>(lines[i].size()) * cell, 0, 100, line}, kWhite);
        // The copy takes the row's text along with its pixels and moves it to the target, which
        // the checks on the screen's text rely on.
        screenSurface.Copy({0, i * line, 100, (i + 1) * line}, memory, {0, 0});
    }
    memory.SelectBitmap(nullptr);

    EXPECT_EQ(screen.ColourAt(0, 2 * line + 1), kBlue);
    EXPECT_GT(Count(screen, {1, 2 * line, 100, 3 * line}, kRed), 0);
    const auto rows = screen.Text().Rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].text, u"int main()");
    // Ten characters from x = 1, so the margin is not part of the text's cells.
    EXPECT_EQ(rows[0].cells, (Rect{1, 0, 1 + 10 * cell, line}));
    EXPECT_EQ(rows[2].text, u"  return 0;");
    EXPECT_EQ(rows[2].cells.top, 2 * line);
    EXPECT_TRUE(screen.Text().Contains(u"main"));

    // A shorter line over a longer one leaves only the new text.
    memory.SelectBitmap(row.get());
    memory.FillRect({0, 0, 100, line}, kWhite);
    memory.DrawText({1, 0}, u"}", {1, 0, 100, line});
    screenSurface.Copy({0, 0, 100, line}, memory, {0, 0});
    EXPECT_EQ(screen.Text().Rows()[0].text, u"}");
    EXPECT_FALSE(screen.Text().Contains(u"main"));
}

TEST_F(SurfaceTest, ObserverSeesEveryTextOutput) {
    // Keeps strings of its own, so the texts can be compared after the calls that reported them.
    // It is declared before the surfaces that point to it and so outlives them.
    struct Log : TextObserver {
        std::vector<std::u16string> texts;
        std::vector<Point> origins;
        std::vector<Colour> backs;
        void OnTextOutput(const TextOutput& o) override {
            texts.emplace_back(o.text);
            origins.push_back(o.origin);
            backs.push_back(o.backColour);
        }
    } log;
    Surface s(screen);
    s.SetTextObserver(&log);
    s.SetOrigin({5, 7});
    s.SetBackColour(kRed);
    s.DrawText({1, 1}, u"ab", {0, 0, 50, 50});
    // The observer is handed on to a compatible surface; the second text is reported through the
    // same log.
    Surface memory = Surface::CreateCompatible(s);
    memory.DrawText({0, 0}, u"off", {0, 0, 10, 10});  // nothing selected: still reported
    ASSERT_EQ(log.texts.size(), 2u);
    EXPECT_EQ(log.texts[0], u"ab");
    // Reported in device coordinates: (1, 1) plus the origin (5, 7) gives (6, 8).
    EXPECT_EQ(log.origins[0], (Point{6, 8}));
    EXPECT_EQ(log.backs[0], kRed);
    EXPECT_EQ(log.texts[1], u"off");
}

TEST_F(SurfaceTest, ScrollMovesPixelsAndTextAndLeavesTheStrip) {
    Surface s(screen);
    s.SelectFont(font.get());
    s.FillRect({0, 0, 100, 10}, kRed);
    s.FillRect({0, 10, 100, 20}, kBlue);
    s.DrawText({0, 20}, u"moved", {0, 20, 100, 20 + line});
    s.ScrollPixels({0, 0, 100, 60}, 0, -10);  // up by 10
    // The blue band from 10..20 now lies over the red one.
    EXPECT_EQ(Count(screen, {0, 0, 100, 10}, kBlue), 1000);
    EXPECT_EQ(Count(screen, {0, 50, 100, 60}, kWhite), 1000);  // the strip keeps its pixels
    ASSERT_EQ(screen.Text().Rows().size(), 1u);
    // The text layer scrolls with the pixels: the row moves from 20 to 10.
    EXPECT_EQ(screen.Text().Rows()[0].cells.top, 10);

    // Downwards and sideways, overlapping the source.
    s.FillRect(screen.Bounds(), kWhite);
    s.FillRect({0, 0, 10, 10}, kRed);
    s.ScrollPixels({0, 0, 100, 60}, 5, 5);
    EXPECT_EQ(Count(screen, {5, 5, 15, 15}, kRed), 100);
    // The moved square covers 5..15 both ways and overlaps the old one in 5 by 5 pixels. So 100 -
    // 25 = 75 old red pixels remain beside the 100 new ones.
    EXPECT_EQ(Count(screen, screen.Bounds(), kRed), 100 + 75);  // old pixels stay in the strip
}

// Each column has its own colour, which tells where a pixel came from. Copying left to right in
// place would read columns already overwritten: column 20 would end up with the colour of column 0
// instead of 10.
TEST_F(SurfaceTest, CopyOntoItselfOverlapping) {
    Surface s(screen);
    for (int x = 0; x < 100; ++x)
        s.FillRect({x, 0, x + 1, 60}, Rgb(x, 0, 0));
    s.Copy({10, 0, 100, 60}, s, {0, 0});
    for (int x = 10; x < 100; ++x)
        EXPECT_EQ(screen.ColourAt(x, 30), Rgb(x - 10, 0, 0)) << x;
}

TEST_F(SurfaceTest, LinesFramesAndInversion) {
    Surface s(screen);
    s.DrawLine({0, 0}, {10, 0}, kRed);  // end point excluded
    EXPECT_EQ(Count(screen, screen.Bounds(), kRed), 10);
    s.DrawLine({0, 5}, {5, 10}, kBlue);
    // The slanted line goes one down for each step right, so x = 3 is at y = 5 + 3.
    EXPECT_EQ(screen.ColourAt(3, 8), kBlue);
    s.FrameRect({20, 20, 30, 30}, kBlack);
    // A frame one pixel wide inside 10 by 10 leaves 8 by 8 free: 100 - 64 = 36.
    EXPECT_EQ(Count(screen, {20, 20, 30, 30}, kBlack), 36);
    s.InvertRect({20, 20, 21, 21});
    EXPECT_EQ(screen.ColourAt(20, 20), kWhite);
    EXPECT_EQ(s.GetPixel({500, 500}), kNoColour);
}

TEST_F(SurfaceTest, ImageListsDrawWithTheTransparentColour) {
    Bitmap strip;
    ASSERT_TRUE(strip.Resize(8, 4, kWhite));
    Surface paint(strip);
    paint.FillRect({1, 1, 3, 3}, kRed);   // image 0
    paint.FillRect({4, 0, 8, 4}, kBlue);  // image 1, no transparent pixel
    // A strip 8 wide cut at 4 gives two images side by side; white is the colour that is not
    // drawn.
    auto list = ImageList::Create(strip, 4, kWhite);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->Count(), 2);
    EXPECT_EQ(list->ImageSize(), (Size{4, 4}));
    Surface s(screen);
    s.FillRect(screen.Bounds(), Rgb(0, 128, 0));
    EXPECT_TRUE(list->Draw(s, 0, {10, 10}));
    EXPECT_EQ(Count(screen, {10, 10, 14, 14}, kRed), 4);
    // Image 0 has 4 red pixels out of 16, and the green must show through the other 12.
    EXPECT_EQ(Count(screen, {10, 10, 14, 14}, Rgb(0, 128, 0)), 12);
    EXPECT_TRUE(list->Draw(s, 1, {20, 10}));
    EXPECT_EQ(Count(screen, {20, 10, 24, 14}, kBlue), 16);
    EXPECT_FALSE(list->Draw(s, 2, {0, 0}));
    EXPECT_FALSE(list->Draw(s, -1, {0, 0}));
    EXPECT_FALSE(ImageList::Create(strip, 0, kWhite));
    // An image width of 9 is more than the whole strip, so not even one image would fit.
    EXPECT_FALSE(ImageList::Create(strip, 9, kWhite));
}

// The colours are shared by the whole process, so the reset at the end also keeps the change from
// reaching other tests.
TEST(SystemColours, CanBeChangedAndReset) {
    EXPECT_EQ(SystemColour(SystemColourIndex::Window), kWhite);
    EXPECT_EQ(SystemColour(SystemColourIndex::WindowText), kBlack);
    const Colour scrollBar = SystemColour(SystemColourIndex::ScrollBar);
    SetSystemColour(SystemColourIndex::Window, Rgb(10, 20, 30));
    EXPECT_EQ(SystemColour(SystemColourIndex::Window), Rgb(10, 20, 30));
    EXPECT_EQ(SystemColour(SystemColourIndex::ScrollBar), scrollBar);
    SetSystemColour(SystemColourIndex::Count, kRed);  // not a colour: ignored
    ResetSystemColours();
    EXPECT_EQ(SystemColour(SystemColourIndex::Window), kWhite);
}

TEST(Bitmap, RefusesImpossibleSizes) {
    EXPECT_FALSE(Bitmap::Create(0, 10));
    EXPECT_FALSE(Bitmap::Create(10, -1));
    EXPECT_FALSE(Bitmap::Create(20000, 10));
    auto b = Bitmap::Create(3, 2, Rgb(1, 2, 3));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->ColourAt(2, 1), Rgb(1, 2, 3));
    EXPECT_FALSE(b->Resize(-1, 4));
    // A refused Resize leaves the bitmap as it was, here still 3 by 2.
    EXPECT_EQ(b->Dimensions(), (Size{3, 2}));
    EXPECT_FALSE(LoadBitmapResource(987654));
    EXPECT_FALSE(LoadBitmapResource("NO_SUCH_BITMAP"));
}

}  // namespace
}  // namespace platform
