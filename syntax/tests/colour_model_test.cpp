/*
 * Checks the shared colour model: the default colour behind each index, the rule by which
 * AppendBlock accepts or drops a block, and the language in force at start-up. None of the tests
 * needs a line source or a parser.
 */
#include "syntax/colour_model.h"

#include <gtest/gtest.h>

namespace {

TEST(ColourModel, DefaultColours) {
    EXPECT_EQ(DefaultColourOf(CLR_WHITESPACE).Source, ColourSource::SystemWindow);
    EXPECT_EQ(DefaultColourOf(CLR_BACKGROUND).Source, ColourSource::SystemWindow);
    EXPECT_EQ(DefaultColourOf(CLR_TEXT).Source, ColourSource::SystemWindowText);
    EXPECT_EQ(DefaultColourOf(CLR_MARGIN).Source, ColourSource::SystemScrollBar);
    // Indices with no colour of their own, here 11, 12 and -1, fall back to the same fixed value
    // as strings, so a bad index still yields a colour.
    struct {
        int index;
        uint32_t rgb;
    } const fixed[] = {
        {CLR_SELBACKGROUND, 0x000000},
        {CLR_SELTEXT, 0xFFFFFF},
        {CLR_KEYWORD, 0xFF0000},
        {CLR_COMMENT, 0x008200},
        {CLR_NUMBER, 0x0000C8},
        {CLR_STRING, 0x800000},
        {CLR_PREPROCESSOR, 0xFF0000},
        {11, 0x800000},
        {12, 0x800000},
        {-1, 0x800000},
    };
    for (const auto& f : fixed) {
        EXPECT_EQ(DefaultColourOf(f.index).Source, ColourSource::Fixed) << f.index;
        EXPECT_EQ(DefaultColourOf(f.index).Rgb, f.rgb) << f.index;
    }
}

TEST(ColourModel, AppendRule) {
    // Room for three blocks. Five appends follow, of which the second is dropped for its position
    // and the last for lack of room, which leaves the count at 3.
    ColourBlock blocks[3] = {};
    int count = 0;
    AppendBlock(blocks, 3, count, 5, CLR_TEXT);
    AppendBlock(blocks, 3, count, 3, CLR_KEYWORD);  // before the last block: dropped
    AppendBlock(blocks, 3, count, 5, CLR_NUMBER);   // same position: stored
    ASSERT_EQ(count, 2);
    EXPECT_EQ(blocks[1], (ColourBlock{5, CLR_NUMBER}));
    AppendBlock(blocks, 3, count, 6, CLR_TEXT);
    AppendBlock(blocks, 3, count, 7, CLR_TEXT);  // no room left: dropped
    EXPECT_EQ(count, 3);
    int untouched = 4;
    AppendBlock(nullptr, 0, untouched, 1, CLR_TEXT);
    EXPECT_EQ(untouched, 4);
}

TEST(ColourModel, StartsInCFamily) {
    // Holds even when other tests run first in the same process, because LanguageScope puts the
    // earlier language back.
    EXPECT_EQ(SourceLanguage, CFamily);
}

}  // namespace
