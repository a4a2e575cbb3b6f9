// What a change repaints: an edit within a line repaints that row alone
// unless the lines below it can look different (they move, or the line now
// ends inside a comment); whatever is repainted, the screen ends as a
// repaint of the whole view would leave it.

#include <algorithm>
#include <functional>
#include <string>

#include "platform/ui/gfx/bitmap.h"
#include "view/tests/view_fixture.h"

namespace {

class InvalidationTest : public ViewTest {
  protected:
    void SetUp() override {
        std::u16string text;
        for (int i = 0; i < 30; ++i)
            text += u"int value" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) +
                    u" = 1; // note\n";
        text += u"last";
        SetText(text);
    }
    // The rows a change leaves to repaint, first and last, or {-1, -1}.
    std::pair<int, int> RowsToRepaint() {
        const platform::Region& invalid = view.InvalidRegion();
        if (invalid.IsEmpty())
            return {-1, -1};
        const platform::Rect r = invalid.Bounds();
        const platform::Rect client = view.ClientRect();
        EXPECT_EQ(r.left, client.left);
        EXPECT_EQ(r.right, client.right);
        const int height = view.LineHeight();
        const int last = (std::min(r.bottom, client.bottom) + height - 1) / height - 1;
        return {std::max(r.top, 0) / height, last};
    }
    platform::Bitmap Screen() { return session.App().Screen(); }
    static bool SamePixels(const platform::Bitmap& a, const platform::Bitmap& b) {
        return a.Dimensions() == b.Dimensions() &&
               std::equal(a.Pixels(), a.Pixels() + static_cast<std::size_t>(a.Width()) * a.Height(),
                          b.Pixels());
    }
    void Insert(int line, int at, std::u16string_view text) {
        int endLine = 0, endChar = 0;
        buffer.InsertAt(nullptr, line, at, text, endLine, endChar);
    }
};

TEST_F(InvalidationTest, AChangeRepaintsWhatCanLookDifferentAndTheScreenEndsAsAFullRepaint) {
    const int bottom = view.VisibleLineCount() - 1;
    struct Case {
        const char* what;
        std::function<void()> change;
        int first;
        int last;  // -1: to the bottom of the view
    };
    const Case cases[] = {
        {"a letter typed", [this] { Insert(3, 4, u"x"); }, 3, 3},
        {"a letter deleted", [this] { buffer.DeleteRange(nullptr, 4, 0, 4, 1); }, 4, 4},
        {"a word replaced in a line", [this] { buffer.DeleteRange(nullptr, 5, 4, 5, 9); }, 5, 5},
        {"the line's comment removed (same end state)",
         [this] { buffer.DeleteRange(nullptr, 6, 14, 6, buffer.LineLength(6)); }, 6, 6},
        {"a block comment opened: the lines below turn green", [this] { Insert(7, 0, u"/*"); }, 7,
         -1},
        {"the block comment closed again", [this] { buffer.DeleteRange(nullptr, 7, 0, 7, 2); }, 7,
         -1},
        {"a line broken: the lines below move", [this] { Insert(8, 3, u"\r\n"); }, 8, -1},
        {"two lines joined", [this] { buffer.DeleteRange(nullptr, 8, 3, 9, 0); }, 8, -1},
        {"a bookmark set", [this] { buffer.ChangeLineFlag(10, 1u, true, true); }, 10, 10},
        {"the colouring rules changed (no edit)",
         [this] { view.OnTextChanged(nullptr, nullptr, HINT_SINGLELINE, 0); }, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        session.Settle();
        ASSERT_TRUE(view.InvalidRegion().IsEmpty());
        c.change();
        const auto [first, last] = RowsToRepaint();
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last == -1 ? bottom : c.last);
        session.Settle();
        const platform::Bitmap partly = Screen();
        view.Invalidate(false);
        session.Settle();
        EXPECT_TRUE(SamePixels(partly, Screen())) << "the rows left alone show stale text";
    }
}

TEST_F(InvalidationTest, AnEditKeepsTheStatesOfTheLinesBelowOnlyWhenItsLineEndsAsBefore) {
    session.Settle();
    const int below = 20;  // shown, well below the edits
    ASSERT_NE(view.KnownState(below), -1);
    Insert(2, 0, u"x");
    EXPECT_NE(view.KnownState(below), -1);
    Insert(2, 0, u"// ");  // a line comment ends with its line
    EXPECT_NE(view.KnownState(below), -1);
    Insert(2, 0, u"/* ");
    EXPECT_EQ(view.KnownState(below), -1);
    session.Settle();
    // What is shown was parsed again, in the comment's colours.
    EXPECT_NE(view.KnownState(below), -1);
    EXPECT_NE(view.KnownState(below), view.KnownState(1));
}

}  // namespace
