/*
 * Drives windows through a headless session and checks which window each simulated mouse, key or
 * wheel event reaches, and in what form. A session step runs the program until it waits for input
 * again, so a test can read a recording window's log straight after the step. Steps take screen
 * coordinates, while the logs hold coordinates relative to the receiving window's client area. The
 * scroll bar tests share one fixed geometry, chosen so that pixels convert to positions in whole
 * numbers, and compare the scroll codes a gesture produces, in order.
 */
#include <gtest/gtest.h>

#include "platform/backend/headless/session.h"
#include "recording_window.h"

namespace platform::headless {
namespace {

// Gives a test a 200x200 screen filled by one top-level window, so a point outside a test's child
// windows falls on `main`.
class Input : public ::testing::Test {
protected:
    // Members are built in order and destroyed in reverse, so the session exists before the window
    // and outlives it.
    Session session{{200, 200}};
    RecordingWindow main;

    void SetUp() override {
        ASSERT_TRUE(main.Create(nullptr, {0, 0, 200, 200}, WINDOW_VISIBLE));
        session.Settle();
    }
};

TEST_F(Input, MouseGoesToTheWindowUnderItInClientCoordinates) {
    RecordingWindow child;
    ASSERT_TRUE(child.Create(&main, {50, 60, 100, 100}, WINDOW_VISIBLE));
    // The child starts at (50, 60), so screen point (55, 70) arrives as 5,10. The shift modifier
    // is logged as "mods 1".
    session.Click(55, 70, MOD_SHIFT);
    EXPECT_EQ(child.Entries("down"), (std::vector<std::string>{"down 5,10 mods 1"}));
    EXPECT_EQ(child.Entries("up"), (std::vector<std::string>{"up 5,10 mods 1"}));
    EXPECT_TRUE(main.Entries("down").empty());
    // Not handled: the parent gets it.
    child.handleMouse = false;
    // The same point now arrives as 55,70, because `main` starts at the screen's origin and gets
    // it in its own coordinates.
    session.Press(55, 70);
    EXPECT_EQ(main.Entries("down"), (std::vector<std::string>{"down 55,70"}));
    // A disabled window swallows the mouse.
    child.Enable(false);
    // The press just passed up by the child is still in this log and would hide whether the next
    // one got through.
    main.log.clear();
    session.Press(55, 70);
    EXPECT_TRUE(main.Entries("down").empty());
    // So does a disabled frame, for every window in it; the keys of its
    // focused view go to the window on top (a modal dialog) instead.
    child.Enable(true);
    child.handleMouse = true;
    child.SetFocus();
    RecordingWindow dialog;
    // The dialog starts at (150, 150) and so does not cover (55, 70). The click below is stopped
    // by the disabled frame, not by a window on top of it.
    ASSERT_TRUE(dialog.Create(nullptr, {150, 150, 200, 200}, WINDOW_VISIBLE));
    main.Enable(false);
    child.log.clear();
    session.Click(55, 70);
    session.Key("X");
    EXPECT_TRUE(child.Entries("down").empty());
    EXPECT_TRUE(child.Entries("keydown").empty());
    EXPECT_EQ(dialog.Entries("keydown"), (std::vector<std::string>{"keydown 88 0"}));
}

TEST_F(Input, DoubleClicksOnlyForWindowsThatAskForThem) {
    RecordingWindow plain, asks;
    ASSERT_TRUE(plain.Create(&main, {0, 0, 50, 50}, WINDOW_VISIBLE));
    ASSERT_TRUE(asks.Create(&main, {100, 0, 150, 50}, WINDOW_VISIBLE | WINDOW_DOUBLECLICKS));
    session.DoubleClick(10, 10);
    session.DoubleClick(110, 10);
    // Without the double-click style the second press arrives as an ordinary "down", so the window
    // sees two full clicks.
    EXPECT_EQ(plain.Entries(""), (std::vector<std::string>{"create", "size 50x50", "paint",
                                                           "down 10,10", "up 10,10",
                                                           "down 10,10", "up 10,10"}));
    // The filter "d" picks up both "down" and "dblclick", which shows that the second press
    // replaces "down" rather than adding to it.
    EXPECT_EQ(asks.Entries("d"), (std::vector<std::string>{"down 10,10", "dblclick 10,10"}));
}

TEST_F(Input, CaptureSendsTheMouseToItsWindowWhereverItIs) {
    struct Dragger : RecordingWindow {
        bool OnMouseDown(Point p, unsigned m) override {
            // Capture has to be taken during the press, since the moves that follow already lie
            // outside this 50x50 window.
            SetCapture();
            return RecordingWindow::OnMouseDown(p, m);
        }
        bool OnMouseUp(Point p, unsigned m) override {
            ReleaseCapture();
            return RecordingWindow::OnMouseUp(p, m);
        }
    } dragger;
    ASSERT_TRUE(dragger.Create(&main, {10, 10, 60, 60}, WINDOW_VISIBLE));
    // Two steps put the moves at (85, 105) and (150, 190). Less the window's origin (10, 10),
    // these are 75,95 and 140,180.
    session.Drag({20, 20}, {150, 190}, 2);
    EXPECT_EQ(dragger.Entries("move"),
              (std::vector<std::string>{"move 75,95", "move 140,180"}));
    EXPECT_EQ(dragger.Entries("up"), (std::vector<std::string>{"up 140,180"}));
    EXPECT_TRUE(main.Entries("move").empty());
    // The release gave up the capture, so the same point now goes to the window under it.
    session.Move(150, 190);
    EXPECT_EQ(main.Entries("move"), (std::vector<std::string>{"move 150,190"}));
}

class ScrollBars : public ::testing::Test {
protected:
    Session session{{200, 239}};
    RecordingWindow view;

    void SetUp() override {
        ASSERT_TRUE(view.Create(nullptr, {0, 0, 200, 239},
                                WINDOW_VISIBLE | WINDOW_VSCROLL | WINDOW_HSCROLL));
        // The vertical bar: x 187..199, arrows 0..12 and 213..225, trough 13..212.
        view.SetScrollInfo(ScrollBarKind::Vertical, 0, 99, 10, 0);
        // A page of 20 covers the range 0..9, which disables the bar, but it still takes its 13
        // pixels at the bottom.
        view.SetScrollInfo(ScrollBarKind::Horizontal, 0, 9, 20, 0);  // everything fits
        session.Settle();
    }
    // Returns the vertical codes recorded since the last call and clears them, so successive
    // checks in one test don't see each other's codes.
    std::vector<std::pair<int, int>> Codes() {
        auto codes = view.vscrolls;
        view.vscrolls.clear();
        return codes;
    }
};

TEST_F(ScrollBars, ClientAreaLeavesRoomForTheBars) {
    EXPECT_EQ(view.ClientRect(), (Rect{0, 0, 187, 226}));
    EXPECT_EQ(view.ScrollBarRect(ScrollBarKind::Vertical), (Rect{187, 0, 200, 226}));
    EXPECT_FALSE(view.ScrollBarEnabled(ScrollBarKind::Horizontal));
    EXPECT_TRUE(view.ScrollBarEnabled(ScrollBarKind::Vertical));
}

TEST_F(ScrollBars, ArrowsAndTroughGiveLineAndPageCodes) {
    using P = std::pair<int, int>;
    session.Click(192, 220);
    EXPECT_EQ(Codes(), (std::vector<P>{{SCROLL_LINEDOWN, 0}, {SCROLL_ENDSCROLL, 0}}));
    session.Click(192, 5);
    EXPECT_EQ(Codes(), (std::vector<P>{{SCROLL_LINEUP, 0}, {SCROLL_ENDSCROLL, 0}}));
    session.Click(192, 150);  // below the thumb, which is at the top
    EXPECT_EQ(Codes(), (std::vector<P>{{SCROLL_PAGEDOWN, 0}, {SCROLL_ENDSCROLL, 0}}));
    // Position 90 is the last one, 99 - 10 + 1. It puts the thumb at 193..212, so y 50 is in the
    // trough above it.
    view.SetScrollPos(ScrollBarKind::Vertical, 90);
    session.Click(192, 50);
    EXPECT_EQ(Codes(), (std::vector<P>{{SCROLL_PAGEUP, 0}, {SCROLL_ENDSCROLL, 0}}));
    // Nothing reaches the client area's handlers.
    EXPECT_TRUE(view.Entries("down").empty());
}

TEST_F(ScrollBars, HeldArrowRepeats) {
    session.Press(192, 220);
    session.Wait(390);
    // The press itself gives one code at once, and at 390 ms the first repeat is still 10 ms away.
    EXPECT_EQ(Codes().size(), 1u);
    session.Wait(290);  // repeats at 400, 500 and 600 ms
    session.Release(192, 220);
    auto codes = Codes();
    // The time held is now 680 ms, short of a repeat at 700: three repeats and the end code.
    ASSERT_EQ(codes.size(), 4u);
    EXPECT_EQ(codes[2].first, SCROLL_LINEDOWN);
    EXPECT_EQ(codes[3].first, SCROLL_ENDSCROLL);
}

TEST_F(ScrollBars, HeldTroughPagesUntilTheThumbIsUnderThePointer) {
    // Moves its own position on a page code, because the bar reports codes and leaves `pos` to the
    // window. Without this the thumb would never reach the pointer.
    struct Pager : RecordingWindow {
        void OnVScroll(int code, int pos) override {
            RecordingWindow::OnVScroll(code, pos);
            if (code == SCROLL_PAGEDOWN) {
                SetScrollPos(ScrollBarKind::Vertical,
                             GetScrollInfo(ScrollBarKind::Vertical).pos + 10);
            }
        }
    } pager;
    view.Destroy();
    ASSERT_TRUE(pager.Create(nullptr, {0, 0, 200, 239}, WINDOW_VISIBLE | WINDOW_VSCROLL));
    pager.SetScrollInfo(ScrollBarKind::Vertical, 0, 99, 10, 0);
    session.Settle();
    // The thumb (20 pixels, 2 per position) reaches y 60 at position 20.
    session.Press(192, 60);
    // Long enough for several more repeats, so exactly two page codes show that paging stopped at
    // the thumb and not for lack of time.
    session.Wait(1000);
    session.Release(192, 60);
    using P = std::pair<int, int>;
    EXPECT_EQ(pager.vscrolls,
              (std::vector<P>{{SCROLL_PAGEDOWN, 0}, {SCROLL_PAGEDOWN, 0}, {SCROLL_ENDSCROLL, 0}}));
    EXPECT_EQ(pager.GetScrollInfo(ScrollBarKind::Vertical).pos, 20);
    // An arrow held with the pointer moved off it stops repeating.
    pager.vscrolls.clear();
    session.Press(192, 232);  // the lower arrow: no horizontal bar here
    // Leaves the arrow before the first repeat is due. The release away from the bar still gives
    // the end code.
    session.Move(150, 100);
    session.Wait(1000);
    session.Release(150, 100);
    EXPECT_EQ(pager.vscrolls, (std::vector<P>{{SCROLL_LINEDOWN, 0}, {SCROLL_ENDSCROLL, 0}}));
}

TEST_F(ScrollBars, DraggingTheThumbTracksThenSetsThePosition) {
    // Thumb: 20 pixels at 13..32; 180 pixels of travel for 90 positions.
    session.Press(192, 20);
    session.Move(192, 110);  // 90 pixels down: position 45
    EXPECT_EQ(view.GetScrollInfo(ScrollBarKind::Vertical).trackPos, 45);
    // Tracking changes `trackPos` alone; `pos` stays until the window sets it.
    EXPECT_EQ(view.GetScrollInfo(ScrollBarKind::Vertical).pos, 0);
    // The pointer is past the end of the travel, so the position is held at 90.
    session.Move(192, 400);  // far below the bar: the end
    session.Release(192, 400);
    using P = std::pair<int, int>;
    EXPECT_EQ(Codes(), (std::vector<P>{{SCROLL_THUMBTRACK, 45},
                                       {SCROLL_THUMBTRACK, 90},
                                       {SCROLL_THUMBPOSITION, 90},
                                       {SCROLL_ENDSCROLL, 0}}));
    EXPECT_EQ(view.GetScrollInfo(ScrollBarKind::Vertical).trackPos, 0);
}

TEST_F(ScrollBars, ADisabledBarGivesNoCodes) {
    session.Click(5, 232);    // left arrow of the horizontal bar
    session.Click(100, 232);  // its trough
    EXPECT_TRUE(view.hscrolls.empty());
    // A page of 10 covers 0..5, so the vertical bar is disabled too, and its lower arrow gives
    // nothing.
    view.SetScrollInfo(ScrollBarKind::Vertical, 0, 5, 10, 0);
    session.Click(192, 220);
    EXPECT_TRUE(Codes().empty());
}

TEST(TitleBar, OkButtonSendsTheOkCommand) {
    Session session{{200, 200}};
    RecordingWindow dialog;
    ASSERT_TRUE(dialog.Create(nullptr, {0, 0, 200, 200},
                              WINDOW_VISIBLE | WINDOW_TITLEBAR | WINDOW_TITLE_OK, u"Options"));
    EXPECT_EQ(dialog.ClientRect().Height(), 200 - kTitleBarHeight);
    session.Settle();
    EXPECT_TRUE(session.TextShown(u"Options"));
    Rect ok = dialog.TitleOkRect();
    // A few pixels in from the corner, to land inside the button. The dialog sits at the screen's
    // origin, so its rectangle needs no conversion.
    session.Click(ok.left + 3, ok.top + 3);
    EXPECT_EQ(dialog.Entries("command"), (std::vector<std::string>{"command 1"}));
    // "answer OK" presses it too when no dialog layer answers.
    EXPECT_TRUE(session.Answer(u"OK"));
    // The log was not cleared, so this counts the click's command and the answer's together.
    EXPECT_EQ(dialog.Entries("command").size(), 2u);
}

}  // namespace
}  // namespace platform::headless

namespace platform::headless {
namespace {

TEST_F(ScrollBars, TheWheelScrollsTheWindowWithAUsableBar) {
    RecordingWindow child;
    ASSERT_TRUE(child.Create(&view, {0, 0, 50, 50}, WINDOW_VISIBLE));
    InputEvent wheel;
    wheel.kind = InputKind::Wheel;
    wheel.point = {10, 10};  // over the child, which has no bar: its parent scrolls
    wheel.wheel = -1;
    // The session has no wheel step, so the event is queued on the backend directly and Settle
    // makes the program handle it.
    session.Backend().Queue(wheel);
    session.Settle();
    using P = std::pair<int, int>;
    // One notch down gives three line codes and a single end code.
    EXPECT_EQ(Codes(), (std::vector<P>{{SCROLL_LINEDOWN, 0}, {SCROLL_LINEDOWN, 0},
                                       {SCROLL_LINEDOWN, 0}, {SCROLL_ENDSCROLL, 0}}));
    view.SetScrollInfo(ScrollBarKind::Vertical, 0, 5, 10, 0);  // everything fits
    session.Backend().Queue(wheel);
    session.Settle();
    EXPECT_TRUE(Codes().empty());
}

}  // namespace
}  // namespace platform::headless
