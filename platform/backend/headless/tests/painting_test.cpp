/*
 * Checks how invalid areas, scrolling, child windows and the caret turn into paints and pixels on
 * a headless screen of 120 by 100. The fixture gives the tests one visible window that fills the
 * screen, already painted once, with an empty list of paints. A test then changes something, lets
 * the session settle and compares the recorded clips or single pixels. Paints run while the
 * session settles, or at once through UpdateNow, so a pixel read before that shows the old or
 * merely moved picture.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/backend/headless/session.h"
#include "platform/ui/gfx/png.h"
#include "recording_window.h"

namespace platform::headless {
namespace {

// Paints horizontal bands of 10 pixels, each its own colour, so moved pixels
// can be told apart.
struct Bands : RecordingWindow {
    int first = 0;  // band shown at the top
    // Red rises by 20 and blue falls by 10 with each band: band 2 is (40, 100, 235) and band 9 is
    // (180, 100, 165). Bands 0 to 11, the ones these tests show, all differ.
    static Colour BandColour(int band) { return Rgb(band * 20 % 256, 100, 255 - band * 10 % 256); }
    void OnPaint(Surface& s, const Rect& invalid) override {
        RecordingWindow::OnPaint(s, invalid);
        // Draws the bands of the whole client area whatever is invalid, and leaves it to the
        // surface's clip to hold back the rest.
        for (int y = 0; y < ClientRect().bottom; y += 10) {
            s.FillRect({0, y, ClientRect().right, y + 10}, BandColour(first + y / 10));
        }
    }
};

class Painting : public ::testing::Test {
protected:
    Session session{{120, 100}};
    Bands window;

    void SetUp() override {
        ASSERT_TRUE(window.Create(nullptr, {0, 0, 120, 100}, WINDOW_VISIBLE));
        // The new window's first paint happens here. Clearing the list afterwards lets the tests
        // count their own paints from zero.
        session.Settle();
        window.paints.clear();
    }
};

TEST_F(Painting, InvalidRegionsAccumulateAndClipThePaint) {
    window.InvalidateRect({0, 0, 10, 10}, false);
    window.InvalidateRect({50, 50, 60, 70}, false);
    session.Settle();
    ASSERT_EQ(window.paints.size(), 1u);
    Region expected({0, 0, 10, 10});
    expected.Add({50, 50, 60, 70});
    // The clip is the exact union of the two rectangles, not their bounding box {0, 0, 60, 70}.
    EXPECT_EQ(window.paints[0], expected);
    session.Settle();
    EXPECT_EQ(window.paints.size(), 1u);  // nothing invalid, no paint
}

TEST_F(Painting, UpdateNowPaintsBeforeTheQueueIsIdle) {
    window.InvalidateRect({0, 0, 10, 10});
    window.UpdateNow();
    EXPECT_EQ(window.paints.size(), 1u);
    // UpdateNow also uses up the invalid region, or the next Settle would paint the same area a
    // second time.
    EXPECT_TRUE(window.InvalidRegion().IsEmpty());
}

TEST_F(Painting, ScrollingRepaintsOnlyTheUncoveredStrip) {
    // Scroll the content up by two bands: rows 0..79 show what was at 20..99.
    window.first = 2;
    window.ScrollPixels(0, -20);
    // Row 0 now holds what stood at row 20, which is band 2. `first` was set before the scroll so
    // that the later repaint draws the same bands as the moved pixels.
    EXPECT_EQ(session.Pixel(5, 0), Bands::BandColour(2));   // moved, not yet repainted
    EXPECT_EQ(session.Pixel(5, 79), Bands::BandColour(9));
    session.Settle();
    ASSERT_EQ(window.paints.size(), 1u);
    EXPECT_EQ(window.paints[0], Region({0, 80, 120, 100}));
    // Row 85 lies in the band at index 8, and 8 plus `first` gives band 10. That band was never on
    // the screen, so it can only come from the repaint.
    EXPECT_EQ(session.Pixel(5, 85), Bands::BandColour(10));
    EXPECT_EQ(session.Pixel(5, 95), Bands::BandColour(11));

    // A rectangle of the client area scrolls sideways; the clip strip is on the left.
    window.paints.clear();
    window.ScrollPixels(30, 0, {20, 0, 120, 100});
    session.Settle();
    ASSERT_EQ(window.paints.size(), 1u);
    // The scrolled area starts at x = 20 and moves right by 30, which uncovers x from 20 up to 50.
    // The columns left of 20 are outside the rectangle and stay as they are.
    EXPECT_EQ(window.paints[0], Region({20, 0, 50, 100}));
}

TEST_F(Painting, PendingInvalidAreasMoveWithTheScroll) {
    window.InvalidateRect({0, 40, 120, 50});
    // The invalid rows 40 to 50 have not been painted yet, so their stale pixels move up to 30 to
    // 40 and must be repainted there. The scroll itself uncovers rows 90 to 100.
    window.ScrollPixels(0, -10);
    session.Settle();
    ASSERT_EQ(window.paints.size(), 1u);
    Region expected({0, 30, 120, 40});
    expected.Add({0, 90, 120, 100});
    EXPECT_EQ(window.paints[0], expected);
}

TEST_F(Painting, ChildrenAreClippedOutOfTheParentAndUncoveredAreasRepaint) {
    Bands child;
    ASSERT_TRUE(child.Create(&window, {10, 10, 30, 30}, WINDOW_VISIBLE));
    window.Invalidate();
    session.Settle();
    ASSERT_FALSE(window.paints.empty());
    // The point (15, 15) lies inside the child at 10 to 30, so the parent may not paint it, though
    // its whole area was invalidated.
    EXPECT_FALSE(window.paints.back().Contains({15, 15}));
    EXPECT_TRUE(window.paints.back().Contains({5, 5}));
    window.paints.clear();
    child.Show(false);
    session.Settle();
    ASSERT_EQ(window.paints.size(), 1u);
    // Hiding the child gives its rectangle back to the parent, and no more than that is repainted.
    EXPECT_EQ(window.paints[0], Region({10, 10, 30, 30}));
}

TEST_F(Painting, CaretIsDrawnInvertedOverTheWindowsPixels) {
    window.fill = Rgb(255, 255, 255);
    Application& app = session.App();
    window.SetFocus();
    app.CreateCaret(window, 2, 10);
    app.SetCaretPos({30, 40});
    session.Settle();
    Colour under = session.Pixel(30, 45);
    EXPECT_FALSE(app.CaretVisible());  // made hidden
    app.ShowCaret();
    session.Settle();
    EXPECT_EQ(app.CaretScreenRect(), (Rect{30, 40, 32, 50}));
    Colour shown = session.Pixel(30, 45);
    // The pixel at row 45 belongs to band 4, (80, 100, 215), so the caret shows it as (175, 155,
    // 40).
    EXPECT_EQ(shown, Rgb(255 - RedOf(under), 255 - GreenOf(under), 255 - BlueOf(under)));
    // The caret covers columns 30 and 31. Right edges are exclusive, so column 32 keeps its
    // colour.
    EXPECT_EQ(session.Pixel(32, 45), under);
    // The caret stays inside its window's client area.
    app.SetCaretPos({119, 95});
    // The full caret would reach 121 by 105 and is cut at the client area's edge, 120 by 100.
    EXPECT_EQ(app.CaretScreenRect(), (Rect{119, 95, 120, 100}));
    app.HideCaret();
    EXPECT_EQ(session.Pixel(30, 45), under);
    app.ShowCaret();
    // A window that does not own the caret cannot hide or show it.
    RecordingWindow other;
    ASSERT_TRUE(other.Create(nullptr, {0, 0, 10, 10}, 0));
    app.HideCaret(other);
    EXPECT_TRUE(app.CaretVisible());
    app.HideCaret(window);
    EXPECT_FALSE(app.CaretVisible());
    app.ShowCaret(other);
    EXPECT_FALSE(app.CaretVisible());
    app.ShowCaret(window);
    EXPECT_TRUE(app.CaretVisible());
    // A window on top covers the caret, wholly or in part.
    RecordingWindow popup;
    ASSERT_TRUE(popup.Create(nullptr, {100, 90, 120, 97}, WINDOW_VISIBLE));
    // The popup covers rows 90 to 97, so of the caret's rows 95 to 100 only the last three remain.
    EXPECT_EQ(app.CaretScreenRect(), (Rect{119, 97, 120, 100}));
    popup.Move({100, 90, 120, 100});
    EXPECT_TRUE(app.CaretScreenRect().IsEmpty());
    popup.Destroy();
    EXPECT_EQ(app.CaretScreenRect(), (Rect{119, 95, 120, 100}));
    window.Destroy();  // the caret goes with its owner
    EXPECT_EQ(app.CaretOwner(), nullptr);
    EXPECT_TRUE(app.CaretScreenRect().IsEmpty());
}

TEST_F(Painting, SnapshotIsAPngOfTheScreen) {
    std::string path = (std::filesystem::temp_directory_path() / "tessel_snapshot_test.png");
    window.fill = Rgb(255, 255, 255);
    session.App().CreateCaret(window, 2, 10);
    session.App().SetCaretPos({100, 5});
    session.App().ShowCaret();
    ASSERT_TRUE(session.Snapshot(path));
    auto png = ReadPng(path);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->Dimensions(), (Size{120, 100}));
    EXPECT_EQ(png->ColourAt(5, 5), Bands::BandColour(0));
    EXPECT_EQ(png->ColourAt(5, 95), Bands::BandColour(9));
    EXPECT_EQ(png->ColourAt(100, 5), session.Pixel(100, 5));  // the caret is in the picture
    // The check above would also hold if neither picture had a caret, so this one makes sure that
    // the pixel is not the plain band.
    EXPECT_NE(png->ColourAt(100, 5), Bands::BandColour(0));
    std::filesystem::remove(path);
    EXPECT_FALSE(session.Snapshot("/nonexistent-folder/x.png"));
    EXPECT_NE(session.LastError().find("cannot write"), std::string::npos);
}

}  // namespace
}  // namespace platform::headless
