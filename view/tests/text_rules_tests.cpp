// The column scans that step over plain stretches at once (AdvanceColumns,
// CharHoldingColumn) against the rule taken one character at a time
// (StepChar), on random lines of every length around the eight-unit scan:
// tabs, controls, characters on both sides of U+1100, wide and fullwidth
// ones, surrogate pairs (wide and narrow) and lone halves.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "view/text_rules.h"

namespace {

int ColumnsOneByOne(const char16_t* chars, int count, int column, int tabWidth) {
    for (int i = 0; i < count;) {
        const CharStep step = StepChar(chars, count, i, column, tabWidth);
        column = step.column;
        i += step.units;
    }
    return column;
}

int HoldingOneByOne(const char16_t* chars, int count, int column, int tabWidth, int target,
                    int& startColumn) {
    for (int i = 0; i < count;) {
        const CharStep step = StepChar(chars, count, i, column, tabWidth);
        if (step.column > target) {
            startColumn = column;
            return i;
        }
        column = step.column;
        i += step.units;
    }
    startColumn = column;
    return count;
}

std::vector<char16_t> RandomLine(std::mt19937& rng) {
    static const char16_t kUnits[] = {u'a',   u'Z',   u' ',   u'{',   u'\t',  0x0000, 0x0001,
                                      0x001B, 0x007F, 0x0085, 0x00E9, 0x0300, 0x10FF, 0x1100,
                                      0x115F, 0x1160, 0x3000, 0x4E00, 0xAC00, 0xFF01, 0xFF61,
                                      0xFFFD, 0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xE000, 0x2028};
    // Surrogate pairs: U+1F600 and U+20000 (wide), U+10000 and U+E0001 (narrow).
    static const char16_t kPairs[][2] = {
        {0xD83D, 0xDE00}, {0xD840, 0xDC00}, {0xD800, 0xDC00}, {0xDB40, 0xDC01}};
    std::vector<char16_t> line;
    const int length = static_cast<int>(rng() % 48);
    // Most lines plain with a few others, so plain stretches of every length occur.
    const unsigned special = 1 + rng() % 12;
    while (static_cast<int>(line.size()) < length) {
        if (rng() % special != 0) {
            line.push_back(static_cast<char16_t>(u' ' + rng() % 95));
        } else if (rng() % 4 == 0) {
            const auto& pair = kPairs[rng() % std::size(kPairs)];
            line.push_back(pair[0]);
            line.push_back(pair[1]);
        } else {
            line.push_back(kUnits[rng() % std::size(kUnits)]);
        }
    }
    return line;
}

TEST(TextRulesTest, FastScansGiveTheColumnsOfTheRuleOneCharacterAtATime) {
    std::mt19937 rng(12);
    for (int trial = 0; trial < 40000; ++trial) {
        const std::vector<char16_t> line = RandomLine(rng);
        // A count short of the line's end too: the scan must stop at the count.
        const int whole = static_cast<int>(line.size());
        const int count = rng() % 3 == 0 && whole > 0 ? static_cast<int>(rng() % whole) : whole;
        const int tabWidth = 1 + static_cast<int>(rng() % 8);
        const int start = rng() % 2 == 0 ? 0 : static_cast<int>(rng() % 20);
        const char16_t* chars = line.data();
        const int expected = ColumnsOneByOne(chars, count, start, tabWidth);
        ASSERT_EQ(AdvanceColumns(chars, count, start, tabWidth), expected)
            << "trial " << trial << ", " << count << " units";
        for (int target = start; target <= expected + 1; ++target) {
            int fastStart = -1;
            int plainStart = -1;
            const int fast = CharHoldingColumn(chars, count, start, tabWidth, target, fastStart);
            const int plain = HoldingOneByOne(chars, count, start, tabWidth, target, plainStart);
            ASSERT_EQ(fast, plain) << "trial " << trial << ", column " << target;
            ASSERT_EQ(fastStart, plainStart) << "trial " << trial << ", column " << target;
        }
    }
}

}  // namespace
