/*
 * Checks Region mainly by pixel counts and point tests, which do not depend on how the area is
 * split.
 */
#include <gtest/gtest.h>

#include "platform/ui/region.h"

namespace platform {
namespace {

TEST(Region, KeepsRectanglesDisjoint) {
    Region r;
    r.Add({0, 0, 10, 10});
    r.Add({5, 5, 15, 15});
    EXPECT_EQ(r.Area(), 100 + 100 - 25);
    EXPECT_EQ(r.Bounds(), (Rect{0, 0, 15, 15}));
    EXPECT_TRUE(r.Contains({14, 14}));
    // {14, 0} is inside Bounds but in neither rectangle.
    EXPECT_FALSE(r.Contains({14, 0}));
    r.Add({0, 0, 20, 20});  // swallows both
    EXPECT_EQ(r.Rects().size(), 1u);
    EXPECT_EQ(r.Area(), 400);
}

TEST(Region, SubtractAndIntersect) {
    Region r({0, 0, 100, 100});
    r.Subtract({10, 10, 20, 20});
    EXPECT_EQ(r.Area(), 10000 - 100);
    EXPECT_FALSE(r.Contains({15, 15}));
    EXPECT_FALSE(r.Covers({0, 0, 100, 100}));
    EXPECT_TRUE(r.Covers({30, 30, 100, 100}));

    Region band({0, 0, 100, 30});
    r.Intersect(band);
    // The band keeps the top 30 rows, and the hole in rows 10 to 19 lies wholly within it.
    EXPECT_EQ(r.Area(), 3000 - 100);

    Region a({0, 0, 10, 10});
    a.Offset(5, 0);
    EXPECT_EQ(a, Region({5, 0, 15, 10}));
    a.Subtract(Region({0, 0, 100, 100}));
    EXPECT_TRUE(a.IsEmpty());
    a.Add({3, 3, 3, 9});  // empty rectangles add nothing
    EXPECT_TRUE(a.IsEmpty());
}

}  // namespace
}  // namespace platform
