// The columns of a very long line from its marks, against measuring from the
// line start, through random edits within the line (several before a
// question, as typing between two paints does) and other changes.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "view/column_marks.h"
#include "view/text_rules.h"

namespace {

// Plain runs, tabs, wide characters and surrogate pairs (wide and not).
std::u16string RandomPiece(std::mt19937& rng) {
    static const std::u16string kPieces[] = {
        u"value = call(item, 42);",
        u"\t",
        u"\t\t",
        u"x",
        u"\u4e2d\u6587",
        u"\U0001F600",
        u"\U00010348",
        u" ",
        u"ab\tc",
    };
    return kPieces[rng() % std::size(kPieces)];
}

std::u16string RandomLine(std::mt19937& rng, int length) {
    std::u16string line;
    while (static_cast<int>(line.size()) < length)
        line += RandomPiece(rng);
    return line;
}

int Expected(const std::u16string& line, int ch, int tabWidth) {
    return AdvanceColumns(line.data(), ch, 0, tabWidth);
}

TEST(ColumnMarks, ColumnsFollowEditsWithinTheLine) {
    std::mt19937 rng(20270103u);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int tabWidth = round % 3 == 0 ? 8 : 4;
        // Some lines without a tab after the first edits: the shift then holds to the end.
        std::u16string line = round % 5 == 4
                                  ? std::u16string(30000, u'y')
                                  : RandomLine(rng, 10000 + static_cast<int>(rng() % 30000));
        ColumnMarks marks;
        for (int step = 0; step < 60; ++step) {
            const int edits = 1 + static_cast<int>(rng() % 3);
            for (int e = 0; e < edits; ++e) {
                const int length = static_cast<int>(line.size());
                const int start = static_cast<int>(rng() % (length + 1));
                if (rng() % 2 == 0 && length > 0) {
                    const int end = std::min(
                        length, start + 1 + static_cast<int>(rng() % (rng() % 8 == 0 ? 9000 : 5)));
                    line.erase(static_cast<std::size_t>(start),
                               static_cast<std::size_t>(end - start));
                    marks.Edited(3, start, end, start);
                } else {
                    const std::u16string piece =
                        rng() % 8 == 0 ? RandomLine(rng, 6000) : RandomPiece(rng);
                    line.insert(static_cast<std::size_t>(start), piece);
                    marks.Edited(3, start, start, start + static_cast<int>(piece.size()));
                }
            }
            const int length = static_cast<int>(line.size());
            for (int q = 0; q < 4; ++q) {
                const int ch = q == 0 ? length : static_cast<int>(rng() % (length + 1));
                ASSERT_EQ(marks.ColumnOf(3, line.data(), length, ch, tabWidth),
                          Expected(line, ch, tabWidth))
                    << "step " << step << " char " << ch << " of " << length;
            }
        }
    }
}

TEST(ColumnMarks, OtherChangesMoveOrDropTheMarks) {
    std::mt19937 rng(7u);
    const std::u16string line = RandomLine(rng, 20000);
    const int length = static_cast<int>(line.size());
    // Of the same length: only the change says that the marks no longer hold.
    const std::u16string other(line.size(), u'\t');
    ColumnMarks marks;
    ASSERT_EQ(marks.ColumnOf(5, line.data(), length, length, 4), Expected(line, length, 4));
    // Lines inserted above: the marks move with their line.
    marks.LinesChanged(1, 1, 2);
    EXPECT_EQ(marks.ColumnOf(7, line.data(), length, 12345, 4), Expected(line, 12345, 4));
    // The line itself changed as a whole: measured again, not mended.
    marks.LinesChanged(7, 7, 0);
    EXPECT_EQ(marks.ColumnOf(7, other.data(), static_cast<int>(other.size()), 15000, 4),
              Expected(other, 15000, 4));
    // Another tab width, another line: measured again.
    EXPECT_EQ(marks.ColumnOf(7, other.data(), static_cast<int>(other.size()), 15000, 8),
              Expected(other, 15000, 8));
    EXPECT_EQ(marks.ColumnOf(9, line.data(), length, 9000, 8), Expected(line, 9000, 8));
    // An edit in another line leaves these marks alone.
    marks.Edited(2, 0, 0, 100);
    EXPECT_EQ(marks.ColumnOf(9, line.data(), length, length, 8), Expected(line, length, 8));
}

}  // namespace
