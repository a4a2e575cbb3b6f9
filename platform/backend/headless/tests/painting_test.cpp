/*
 * Paints striped windows on a small headless screen and checks two things: the invalid regions
 * recorded at each paint, and the pixels read back through the session. The fixture shows one
 * window, lets it paint and then empties the recorded list, so a test starts with nothing invalid.
 * From there a test changes something, usually calls Settle so that the pending paint runs, and
 * compares. Checks made before Settle tell what happens at once. The last test builds its own
 * sessions at two scales and compares their screens.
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
    // Tests raise this before they scroll, so that the uncovered strip continues the moved bands:
    // with 2 here, row 80 is painted as band 2 + 8 = 10.
    int first = 0;  // band shown at the top
    // Band 2 is (40, 100, 235) and band 9 is (180, 100, 165); the bands used here, 0 to 11, all
    // differ in red and in blue.
    static Colour BandColour(int band) { return Rgb(band * 20 % 256, 100, 255 - band * 10 % 256); }
    void OnPaint(Surface& s, const Rect& invalid) override {
        RecordingWindow::OnPaint(s, invalid);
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
        session.Settle();
        // The paint that showed the window must not count in the tests, which expect exactly one
        // more.
        window.paints.clear();
    }
};

TEST_F(Painting, InvalidRegionsAccumulateAndClipThePaint) {
    window.InvalidateRect({0, 0, 10, 10}, false);
    window.InvalidateRect({50, 50, 60, 70}, false);
    session.Settle();
    // Both rectangles arrive in one paint, and as a region of two parts, not as their bounding box
    // {0, 0, 60, 70}.
    ASSERT_EQ(window.paints.size(), 1u);
    Region expected({0, 0, 10, 10});
    expected.Add({50, 50, 60, 70});
    EXPECT_EQ(window.paints[0], expected);
    session.Settle();
    EXPECT_EQ(window.paints.size(), 1u);  // nothing invalid, no paint
}

TEST_F(Painting, UpdateNowPaintsBeforeTheQueueIsIdle) {
    window.InvalidateRect({0, 0, 10, 10});
    window.UpdateNow();
    EXPECT_EQ(window.paints.size(), 1u);
    EXPECT_TRUE(window.InvalidRegion().IsEmpty());
}

TEST_F(Painting, ScrollingRepaintsOnlyTheUncoveredStrip) {
    // Scroll the content up by two bands: rows 0..79 show what was at 20..99.
    window.first = 2;
    // The pixels move inside the call: row 0 takes what was at row 20, band 2, and row 79 what was
    // at row 99, band 9.
    window.ScrollPixels(0, -20);
    EXPECT_EQ(session.Pixel(5, 0), Bands::BandColour(2));  // moved, not yet repainted
    EXPECT_EQ(session.Pixel(5, 79), Bands::BandColour(9));
    session.Settle();
    ASSERT_EQ(window.paints.size(), 1u);
    EXPECT_EQ(window.paints[0], Region({0, 80, 120, 100}));
    EXPECT_EQ(session.Pixel(5, 85), Bands::BandColour(10));
    EXPECT_EQ(session.Pixel(5, 95), Bands::BandColour(11));

    // A rectangle of the client area scrolls sideways; the clip strip is on the left.
    window.paints.clear();
    // The left edge of the moved rectangle stays at 20 and its pixels now begin at 50, so columns
    // 20 to 49 are to be painted.
    window.ScrollPixels(30, 0, {20, 0, 120, 100});
    session.Settle();
    ASSERT_EQ(window.paints.size(), 1u);
    EXPECT_EQ(window.paints[0], Region({20, 0, 50, 100}));
}

TEST_F(Painting, PendingInvalidAreasMoveWithTheScroll) {
    window.InvalidateRect({0, 40, 120, 50});
    // The pixels at rows 40 to 49 are stale and move up to rows 30 to 39. The invalid area has to
    // go with them, or the stale pixels would not be repainted; rows 90 to 99 are added as the
    // uncovered strip.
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
    // The child covers 10 to 29 both ways, so the parent's region has a hole there. The last paint
    // is looked at, since the test does not rely on how many there were.
    EXPECT_FALSE(window.paints.back().Contains({15, 15}));
    EXPECT_TRUE(window.paints.back().Contains({5, 5}));
    window.paints.clear();
    child.Show(false);
    session.Settle();
    ASSERT_EQ(window.paints.size(), 1u);
    EXPECT_EQ(window.paints[0], Region({10, 10, 30, 30}));
}

TEST_F(Painting, CaretIsDrawnInvertedOverTheWindowsPixels) {
    window.fill = Rgb(255, 255, 255);
    Application& app = session.App();
    window.SetFocus();
    app.CreateCaret(window, 2, 10);
    app.SetCaretPos({30, 40});
    session.Settle();
    // Read before the caret is shown, as the colour to invert. Row 45 is in band 4, (80, 100,
    // 215), so the caret must show (175, 155, 40).
    Colour under = session.Pixel(30, 45);
    EXPECT_FALSE(app.CaretVisible());  // made hidden
    app.ShowCaret();
    session.Settle();
    EXPECT_EQ(app.CaretScreenRect(), (Rect{30, 40, 32, 50}));
    Colour shown = session.Pixel(30, 45);
    EXPECT_EQ(shown, Rgb(255 - RedOf(under), 255 - GreenOf(under), 255 - BlueOf(under)));
    EXPECT_EQ(session.Pixel(32, 45), under);
    // The caret stays inside its window's client area.
    app.SetCaretPos({119, 95});
    EXPECT_EQ(app.CaretScreenRect(), (Rect{119, 95, 120, 100}));
    app.HideCaret();
    // No Settle comes before this read: the old place has its colour back without a repaint.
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
    // The popup takes rows 90 to 96, which leaves rows 97 to 99 of the caret's 95 to 99.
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
    // Without this the line above would also hold if neither the picture nor the screen had the
    // caret.
    EXPECT_NE(png->ColourAt(100, 5), Bands::BandColour(0));
    std::filesystem::remove(path);
    EXPECT_FALSE(session.Snapshot("/nonexistent-folder/x.png"));
    EXPECT_NE(session.LastError().find("cannot write"), std::string::npos);
}

// A screen of scale 2 has the layout of scale 1: frames, title bars, scroll
// bars, client fills, scrolled pixels and the caret land on the same logical
// pixels, each a 2 x 2 square of the raster, while text is drawn at the
// raster's resolution (its squares are not all one colour).
TEST(ScaledScreen, KeepsTheLayoutOfScaleOneAndDrawsTextAtItsResolution) {
    struct Text : Bands {
        void OnPaint(Surface& s, const Rect& invalid) override {
            Bands::OnPaint(s, invalid);
            s.SetBackColour(Rgb(255, 255, 255));
            s.DrawText({4, 30}, u"Sharp at every zoom", ClientRect());
        }
    };
    Bitmap screens[2];
    for (int scale : {1, 2}) {
        Session session({160, 120}, scale);
        EXPECT_EQ(session.App().ScreenRole().Scale(), scale);
        EXPECT_EQ(session.App().ScreenSize(), (Size{160, 120}));
        Text window;
        ASSERT_TRUE(window.Create(nullptr, {10, 5, 150, 115},
                                  WINDOW_VISIBLE | WINDOW_BORDER | WINDOW_TITLEBAR | WINDOW_VSCROLL,
                                  u"Caption"));
        window.SetScrollInfo(ScrollBarKind::Vertical, 0, 100, 20, 40);
        session.Settle();
        window.first = 1;
        window.ScrollPixels(0, -10);
        session.App().CreateCaret(window, 2, 12);
        session.App().SetCaretPos({60, 60});
        session.App().ShowCaret();
        session.Settle();
        screens[scale - 1] = session.App().ComposedScreen();
    }
    const Bitmap& plain = screens[0];
    const Bitmap& scaled = screens[1];
    ASSERT_EQ(scaled.RasterWidth(), 320);
    ASSERT_EQ(scaled.RasterHeight(), 240);
    const auto rows = plain.Text().Rows();
    ASSERT_EQ(rows.size(), 2u);  // the caption and the client's text
    const auto scaledRows = scaled.Text().Rows();
    ASSERT_EQ(scaledRows.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(scaledRows[i].text, rows[i].text);
        EXPECT_EQ(scaledRows[i].cells, rows[i].cells);
    }
    auto inText = [&](int x, int y) {
        for (const TextRow& row : rows) {
            if (row.cells.Contains(Point{x, y}))
                return true;
        }
        return false;
    };
    int differing = 0, mixed = 0;
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 160; ++x) {
            // Logical pixel (3, 5) is the raster square from (6, 10) to (7, 11); it is uniform
            // when its other three pixels match the first.
            const Pixel a = scaled.RasterPixelAt(2 * x, 2 * y);
            const bool uniform = a == scaled.RasterPixelAt(2 * x + 1, 2 * y) &&
                                 a == scaled.RasterPixelAt(2 * x, 2 * y + 1) &&
                                 a == scaled.RasterPixelAt(2 * x + 1, 2 * y + 1);
            if (inText(x, y)) {
                mixed += !uniform;
            } else if (!uniform || a != plain.PixelAt(x, y)) {
                // Counts first, so the first four differences are reported one by one and the rest
                // only counted.
                if (++differing < 5)
                    ADD_FAILURE() << "logical pixel (" << x << ", " << y << ") differs";
            }
        }
    }
    EXPECT_EQ(differing, 0);
    // Text drawn at scale 1 and then enlarged would give uniform squares throughout and leave this
    // at 0.
    EXPECT_GT(mixed, 100);
}

}  // namespace
}  // namespace platform::headless
