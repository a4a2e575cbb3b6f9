#include <gtest/gtest.h>

#include "platform/ui/gfx/text_layer.h"

namespace platform {
namespace {

// A run of fixed 10-pixel cells starting at x on the row y..y+12.
TextRun MakeRun(std::u16string text, int x, int y) {
    TextRun r;
    r.text = std::move(text);
    for (std::size_t i = 0; i <= r.text.size(); ++i)
        r.x.push_back(x + static_cast<int>(i) * 10);
    r.cells = {x, y, r.x.back(), y + 12};
    return r;
}

std::vector<std::u16string> Texts(const TextLayer& layer) {
    std::vector<std::u16string> out;
    for (const TextRow& row : layer.Rows())
        out.push_back(row.text);
    return out;
}

TEST(TextLayer, DrawingOverCellsRemovesJustThoseCharacters) {
    struct Case {
        Rect erase;
        std::vector<std::u16string> left;
    } cases[] = {
        {{0, 0, 200, 12}, {}},                 // whole row
        {{20, 0, 30, 12}, {u"ab", u"defgh"}},  // one cell: the row splits
        {{25, 0, 26, 1}, {u"ab", u"defgh"}},   // touching a cell is enough
        {{0, 12, 200, 20}, {u"abcdefgh"}},     // below the row
        {{80, 0, 90, 12}, {u"abcdefgh"}},      // just right of it
        {{0, 0, 10, 12}, {u"bcdefgh"}},
    };
    for (const Case& c : cases) {
        TextLayer layer;
        layer.Add(MakeRun(u"abcdefgh", 0, 0), {0, 0, 1000, 1000});
        layer.Erase(c.erase);
        EXPECT_EQ(Texts(layer), c.left) << c.erase.left << "," << c.erase.top;
    }
}

TEST(TextLayer, AddingClipsAndReplaces) {
    TextLayer layer;
    layer.Add(MakeRun(u"abcdef", 0, 0), {15, 0, 45, 12});  // cells b..e touched
    EXPECT_EQ(Texts(layer), std::vector<std::u16string>{u"bcde"});
    layer.Add(MakeRun(u"XY", 20, 0), {0, 0, 1000, 1000});
    // "b" at 10..20 stays, "cd" replaced, "e" at 40..50 stays.
    ASSERT_EQ(layer.Rows().size(), 1u);
    EXPECT_EQ(layer.Rows()[0].text, u"bXYe");
    EXPECT_TRUE(layer.Contains(u"XYe"));
    EXPECT_FALSE(layer.Contains(u"bc"));
}

TEST(TextLayer, RowsJoinOnlyTouchingRunsOfOneRow) {
    TextLayer layer;
    layer.Add(MakeRun(u"ab", 0, 0), {0, 0, 1000, 1000});
    layer.Add(MakeRun(u"cd", 20, 0), {0, 0, 1000, 1000});  // touches: joins
    layer.Add(MakeRun(u"ef", 50, 0), {0, 0, 1000, 1000});  // gap: separate
    layer.Add(MakeRun(u"gh", 0, 12), {0, 0, 1000, 1000});  // next row
    EXPECT_EQ(Texts(layer), (std::vector<std::u16string>{u"abcd", u"ef", u"gh"}));
    EXPECT_FALSE(layer.Contains(u"abcdef"));
    EXPECT_FALSE(layer.Contains(u"bcdg"));
}

TEST(TextLayer, CopiesAndScrollsCarryText) {
    TextLayer row, screen;
    row.Add(MakeRun(u"hello", 0, 0), {0, 0, 1000, 12});
    screen.Add(MakeRun(u"old text", 0, 24), {0, 0, 1000, 1000});
    screen.CopyFrom(row, {0, 0, 30, 12}, 5, 24);  // only "hel" fits the source
    EXPECT_EQ(Texts(screen),
              (std::vector<std::u16string>{u"hel", u"text"}));  // "old " was under it
    EXPECT_EQ(screen.Rows()[0].cells, (Rect{5, 24, 35, 36}));

    screen.Scroll({0, 0, 100, 48}, 0, -12);
    EXPECT_EQ(screen.Rows()[0].cells.top, 12);
    EXPECT_EQ(screen.Rows()[1].cells.top, 12);
    screen.Scroll({0, 0, 100, 48}, 0, -24);  // scrolled out of the area
    EXPECT_TRUE(screen.Rows().empty());
}

}  // namespace
}  // namespace platform
