// The bulk storage of the line array: single-byte and unit lines side by side
// in its blocks, and each block given back once no line uses it.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "buffer/linearray.h"

namespace {

std::u16string TextOf(const LineRecord& line) {
    if (line.SingleByte)
        return std::u16string(line.Bytes(), line.Bytes() + line.Length);
    return std::u16string(line.Units(), static_cast<std::size_t>(line.Length));
}

// Line i: 1000 characters, the single-byte ones of letters, every seventh of
// units above the byte range.
std::u16string Expected(int i) {
    if (i % 7 == 3)
        return std::u16string(1000, static_cast<char16_t>(0x400 + i));
    return std::u16string(1000, static_cast<char16_t>(u'a' + i % 26));
}

void Fill(LineArray& lines, int count) {
    for (int i = 0; i < count; ++i) {
        const std::u16string text = Expected(i);
        if (i % 7 == 3) {
            void* space = lines.PoolSpace(text.size() * sizeof(char16_t), true);
            std::memcpy(space, text.data(), text.size() * sizeof(char16_t));
            lines.AddPooledLine(space, static_cast<std::int32_t>(text.size()), false);
        } else {
            auto* space = static_cast<char*>(lines.PoolSpace(text.size(), false));
            for (std::size_t k = 0; k < text.size(); ++k)
                space[k] = static_cast<char>(text[k]);
            lines.AddPooledLine(space, static_cast<std::int32_t>(text.size()), true);
        }
    }
}

TEST(LineArrayTest, BlocksGoBackOnceNoLineUsesThemAndTheOtherLinesKeepTheirText) {
    LineArray lines;
    std::vector<std::u16string> model;
    Fill(lines, 300);
    for (int i = 0; i < 300; ++i)
        model.push_back(Expected(i));
    // Blocks grow from 8 KB by four: 8, 32, 128 and 512 KB hold 300 lines
    // of 1000 or 2000 bytes.
    ASSERT_EQ(lines.PoolBlocks(), 4U);
    auto check = [&] {
        ASSERT_EQ(lines.Size(), static_cast<int>(model.size()));
        for (int i = 0; i < lines.Size(); ++i)
            ASSERT_EQ(TextOf(lines[i]), model[static_cast<std::size_t>(i)]) << i;
    };
    check();
    // The first block's lines widened (into the block being filled) or,
    // for those of units, moved to storage of their own: the block goes with
    // its last line, and every line reads as before.
    int first = 0;
    while (lines.PoolBlocks() == 4U && first < 20) {
        if (lines[first].SingleByte)
            lines.Widen(lines[first]);
        else
            lines.ReserveText(lines[first], lines[first].Length);
        EXPECT_FALSE(lines[first++].SingleByte);
    }
    EXPECT_EQ(lines.PoolBlocks(), 3U);
    EXPECT_EQ(first, 7);  // 8 KB hold lines 0 to 6: six of 1000 bytes, one of 2000
    check();
    // The next block's lines moved to storage of their own.
    int to = first;
    while (lines.PoolBlocks() == 3U && to < lines.Size()) {
        lines.ReserveText(lines[to], lines[to].Length + 1);
        ++to;
    }
    EXPECT_EQ(lines.PoolBlocks(), 2U);
    EXPECT_GT(to - first, 20);
    check();
    lines.EraseLines(0, to);
    model.erase(model.begin(), model.begin() + to);
    EXPECT_EQ(lines.PoolBlocks(), 2U);
    check();
    // Emptying the block being filled keeps it for the next lines, from its
    // start.
    while (lines.PoolBlocks() == 2U) {
        lines.EraseLines(0, 1);
        model.erase(model.begin());
    }
    EXPECT_EQ(lines.PoolBlocks(), 1U);
    check();
    lines.EraseLines(0, lines.Size());
    model.clear();
    EXPECT_EQ(lines.PoolBlocks(), 1U);
    Fill(lines, 20);
    for (int i = 0; i < 20; ++i)
        model.push_back(Expected(i));
    EXPECT_EQ(lines.PoolBlocks(), 1U);
    check();
    lines.Clear();
    EXPECT_EQ(lines.PoolBlocks(), 0U);
}

}  // namespace
