/*
 * Checks scroll bar arithmetic on ranges small enough to work out by hand: clamping, the disabled
 * state, the layout of a vertical bar, and the way back from a thumb offset to a position.
 */
#include <gtest/gtest.h>

#include "platform/ui/scroll_bar.h"

namespace platform {
namespace {

TEST(ScrollBar, PositionIsKeptWhereAWholePageFits) {
    // 100 positions with 10 showing leave 90 as the last one that fills the page.
    ScrollInfo info{0, 99, 10, 0, 0};
    EXPECT_EQ(ClampScrollPos(info, -5), 0);
    EXPECT_EQ(ClampScrollPos(info, 90), 90);
    EXPECT_EQ(ClampScrollPos(info, 95), 90);
    // Without a page the position can reach max itself.
    info.page = 0;
    EXPECT_EQ(ClampScrollPos(info, 99), 99);
}

TEST(ScrollBar, DisabledWhenEverythingFits) {
    EXPECT_TRUE(ScrollBarUsable({0, 99, 10, 0, 0}));
    EXPECT_FALSE(ScrollBarUsable({0, 9, 10, 0, 0}));   // 10 lines, 10 visible
    EXPECT_TRUE(ScrollBarUsable({0, 10, 10, 0, 0}));   // 11 lines
    EXPECT_FALSE(ScrollBarUsable({0, 0, 0, 0, 0}));    // one line
    EXPECT_FALSE(ScrollBarUsable({0, 0, 40, 0, 0}));   // empty text
}

TEST(ScrollBar, LayoutAndHitTestAlongTheBar) {
    Rect bar{100, 0, 113, 226};  // 200 pixels of trough
    ScrollInfo info{0, 99, 10, 45, 45};
    ScrollLayout l = LayoutScrollBar(bar, true, info);
    EXPECT_EQ(l.arrowBefore, (Rect{100, 0, 113, 13}));
    EXPECT_EQ(l.arrowAfter, (Rect{100, 213, 113, 226}));
    EXPECT_EQ(l.thumb.Height(), 20);  // a tenth of the trough
    EXPECT_EQ(l.thumbTravel, 180);
    EXPECT_EQ(l.thumb.top, 13 + 90);  // halfway

    EXPECT_EQ(HitTestScrollBar(l, true, {105, 5}), ScrollPart::ArrowBefore);
    EXPECT_EQ(HitTestScrollBar(l, true, {105, 220}), ScrollPart::ArrowAfter);
    EXPECT_EQ(HitTestScrollBar(l, true, {105, 50}), ScrollPart::TroughBefore);
    EXPECT_EQ(HitTestScrollBar(l, true, {105, 110}), ScrollPart::Thumb);
    EXPECT_EQ(HitTestScrollBar(l, true, {105, 150}), ScrollPart::TroughAfter);

    EXPECT_EQ(ScrollPosFromThumbOffset(info, l, 0), 0);
    EXPECT_EQ(ScrollPosFromThumbOffset(info, l, 180), 90);
    // An offset past the end is held to the 180 pixels of travel.
    EXPECT_EQ(ScrollPosFromThumbOffset(info, l, 500), 90);
    // Undoes the layout above, where position 45 put the thumb 90 pixels into the trough.
    EXPECT_EQ(ScrollPosFromThumbOffset(info, l, 90), 45);

    // Six positions fit in a page of 10, so there is no thumb and a point in the trough hits
    // nothing.
    ScrollLayout fits = LayoutScrollBar(bar, true, {0, 5, 10, 0, 0});
    EXPECT_TRUE(fits.thumb.IsEmpty());
    EXPECT_EQ(HitTestScrollBar(fits, true, {105, 100}), ScrollPart::None);
}

}  // namespace
}  // namespace platform
