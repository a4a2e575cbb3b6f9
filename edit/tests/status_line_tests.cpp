// The selection length the status line keeps: moved along with one end of
// the selection, it must equal a fresh count after any walk and any edit.

#include <gtest/gtest.h>

#include <random>

#include "buffer/lineend.h"
#include "buffer/textbuffer.h"
#include "edit/status_line.h"

namespace {

bool Before(TextPos a, TextPos b) {
    return a.y < b.y || (a.y == b.y && a.x < b.x);
}

TEST(SelectionLength, KeptCountEqualsAFreshCountThroughAWalkWithEdits) {
    CTextBuffer buffer;
    buffer.InitEmpty(LINEEND_CRLF);
    int endLine = 0, endChar = 0;
    ASSERT_TRUE(buffer.InsertAt(nullptr, 0, 0, u"one\r\n\r\nthree 3\r\nf\r\nfive five\r\n\r\nx",
                                endLine, endChar));
    std::mt19937 random(7);
    const auto anyPos = [&] {
        const int line = static_cast<int>(random() % buffer.LineCount());
        return TextPos{static_cast<int>(random() % (buffer.LineLength(line) + 1)), line};
    };
    SelectionLength kept;
    TextPos anchor{0, 0}, caret{0, 0};
    for (int step = 0; step < 4000; ++step) {
        switch (random() % 8) {
            case 0:
                anchor = anyPos();  // a new selection
                [[fallthrough]];
            default:
                caret = anyPos();  // one end moves, as Shift+keys move it
                break;
            case 7: {
                // An edit elsewhere: the kept count must not survive it.
                const TextPos at = anyPos();
                ASSERT_TRUE(buffer.InsertAt(nullptr, at.y, at.x, step % 2 ? u"ab" : u"\r\n",
                                            endLine, endChar));
                anchor = {0, 0};
                caret = anyPos();
                break;
            }
        }
        const TextPos begin = Before(caret, anchor) ? caret : anchor;
        const TextPos end = Before(caret, anchor) ? anchor : caret;
        SelectionLength fresh;
        ASSERT_EQ(kept.Of(buffer, begin, end), fresh.Of(buffer, begin, end)) << "step " << step;
    }
}

TEST(SelectionLength, CountsUnitsAndOneForEachLineBreak) {
    CTextBuffer buffer;
    buffer.InitEmpty(LINEEND_LF);
    int endLine = 0, endChar = 0;
    ASSERT_TRUE(buffer.InsertAt(nullptr, 0, 0, u"ab\r\n\r\ncd", endLine, endChar));
    SelectionLength length;
    EXPECT_EQ(length.Of(buffer, {1, 0}, {1, 0}), 0);
    EXPECT_EQ(length.Of(buffer, {1, 0}, {2, 0}), 1);
    EXPECT_EQ(length.Of(buffer, {1, 0}, {1, 2}), 4);  // b, break, break, c
    EXPECT_EQ(length.Of(buffer, {0, 0}, {2, 2}), 6);
}

}  // namespace
