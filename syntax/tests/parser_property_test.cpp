// Random lines built from the characters the parsers react to.

#include <gtest/gtest.h>

#include <random>

#include "syntax/markup_parser.h"
#include "syntax/tests/parse_helpers.h"

namespace {

// Feeds the line parsers thousands of random lines glued together from these pieces and checks
// properties that must hold for any input, with no expected colours written down. RandomLine makes
// the text, PaintWithSpareRoom paints it and CheckBlocks judges the blocks, while a pass without
// blocks and passes resumed in mid-line must agree with the full painting. The C family entry
// points take no language argument, so a LanguageScope has to be alive before they are called.
// Start states are zero, random low bits or the end state of the line before.
const std::u16string kPieces[] = {
    u"\"", u"'",  u"\\", u"/",    u"*",   u"#",      u" ",      u"\t",     u"0",      u"7",
    u"x",  u"a",  u"Z",  u"_",    u"R",   u"e",      u"m",      u"Rem",    u"int",    u"DIM",
    u";",  u"<",  u">",  u"&",    u"-",   u"!",      u"=",      u".",      u"0x1F",   u"1e5",
    u"//", u"/*", u"*/", u"<!--", u"-->", u"\u00e9", u"\u4e2d", u"\u00a0", u"string", u"for",
};

std::u16string RandomLine(std::mt19937& rng) {
    // Zero is a valid draw, so empty lines turn up too; the longest line is 14 times "string" plus
    // the backslash, 85 characters. An extra draw from the shared generator here would change all
    // later lines of the same seed.
    std::uniform_int_distribution<int> pieces(0, 14);
    std::uniform_int_distribution<int> pick(0, static_cast<int>(std::size(kPieces)) - 1);
    std::u16string line;
    const int count = pieces(rng);
    for (int k = 0; k < count; ++k)
        line += kPieces[pick(rng)];
    // Often end in a backslash, so that states carry.
    if (rng() % 4 == 0)
        line += u'\\';
    return line;
}

// Blocks stay in order, inside the line and within the painter's room.
void CheckBlocks(const std::vector<ColourBlock>& blocks, int length) {
    // A failed ASSERT leaves only this function and not the test that called it, so the callers
    // ask HasFailure themselves.
    ASSERT_LE(static_cast<int>(blocks.size()), BlockRoomFor(length));
    // An empty line may still give two blocks, and a line of 10 characters 22.
    ASSERT_LE(static_cast<int>(blocks.size()), 2 * length + 2);
    for (size_t k = 0; k < blocks.size(); ++k) {
        EXPECT_GE(blocks[k].CharPos, 0);
        EXPECT_LE(blocks[k].CharPos, length);
        EXPECT_GE(blocks[k].ColourIndex, CLR_TEXT);
        EXPECT_LE(blocks[k].ColourIndex, CLR_PREPROCESSOR);
        if (k > 0) {
            // Equal positions pass: two blocks may start at the same character.
            EXPECT_LE(blocks[k - 1].CharPos, blocks[k].CharPos);
        }
    }
}

// Paints with room to spare so that a block beyond 3 x length would show.
Painted PaintWithSpareRoom(LineSource& source, int line, uint32_t state, bool markup) {
    const int room = BlockRoomFor(source.LineLength(line)) * 2 + 8;
    std::vector<ColourBlock> blocks(room);
    int count = 0;
    const uint32_t result =
        markup ? ColourMarkupLine(source, state, line, blocks.data(), count, room)
               : ColourCFamilyLine(source, state, line, blocks.data(), count, room);
    blocks.resize(count);
    return {blocks, result};
}

TEST(ParserProperty, StateWithoutBlocksEqualsStateWithBlocks) {
    for (int language : {CFamily, Basic, PlainText}) {
        SCOPED_TRACE("language " + std::to_string(language));
        LanguageScope scope(language);
        std::mt19937 rng(20261222u + static_cast<unsigned>(language));
        std::vector<std::u16string> lines;
        for (int k = 0; k < 20000; ++k)
            lines.push_back(RandomLine(rng));
        ExactLineSource source(lines);
        uint32_t chained = 0;
        for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
            // Carried state as the view sees it, and a random one for the rarer mixes.
            for (uint32_t in : {chained, static_cast<uint32_t>(rng() % 32)}) {
                // LineState hands over a null block array and no room, so the carried state must
                // not depend on whether blocks are being stored.
                const uint32_t stateOnly = LineState(source, i, in);
                const Painted p = PaintWithSpareRoom(source, i, in, false);
                // HasFailure also sees what CheckBlocks recorded for an earlier input, which ends
                // the test soon after the first bad one.
                if (stateOnly != p.state || testing::Test::HasFailure()) {
                    // Only the low byte of each character reaches the message: U+4E2D shows up as
                    // "-" (0x2D). The line index leads to the real text.
                    ADD_FAILURE() << "line " << i << " state " << in << ": "
                                  << std::string(lines[i].begin(), lines[i].end());
                    return;
                }
                CheckBlocks(p.blocks, source.LineLength(i));
                // A case correction does not change what the line carries.
                EXPECT_EQ(LineState(source, i, in), stateOnly);
            }
            // Goes on from `chained` itself, because the inner loop last used the random state.
            chained = LineState(source, i, chained);
        }
    }
}

// The pass resumed at any point it reported gives exactly the blocks and the
// state of the whole-line pass.
TEST(ParserProperty, ResumedPassEqualsWholeLinePass) {
    for (int language : {CFamily, Basic, PlainText, Markup}) {
        SCOPED_TRACE("language " + std::to_string(language));
        LanguageScope scope(language);
        std::mt19937 rng(424242u + static_cast<unsigned>(language));
        for (int k = 0; k < 3000; ++k) {
            // Four random lines in one give up to 340 characters, with backslashes in mid-line as
            // well as at the end.
            std::u16string text;
            for (int piece = 0; piece < 4; ++piece)
                text += RandomLine(rng);
            ExactLineSource source({text});
            const uint32_t in = k % 3 == 0 ? static_cast<uint32_t>(rng() % 32) : 0;
            const Painted whole = PaintWithSpareRoom(source, 0, in, false);
            const int room = BlockRoomFor(source.LineLength(0)) * 2 + 8;

            EveryFew stops(1 + static_cast<int>(rng() % 4));
            std::vector<ColourBlock> blocks(static_cast<std::size_t>(room));
            int count = 0;
            // Starts out true, so that the ASSERT_FALSE below proves the call has written it.
            bool stopped = true;
            uint32_t state = 0;
            ASSERT_TRUE(ColourCFamilyLineFrom(source, LineStartPoint(in), 0, blocks.data(), count,
                                              room, stops, stopped, state));
            blocks.resize(static_cast<std::size_t>(count));
            ASSERT_FALSE(stopped);
            ASSERT_EQ(state, whole.state) << std::string(text.begin(), text.end());
            ASSERT_EQ(blocks, whole.blocks) << std::string(text.begin(), text.end());

            for (const ParsePoint& point : stops.points) {
                ASSERT_GT(point.Pos, 0);
                ASSERT_LE(point.BlockCount, static_cast<int>(whole.blocks.size()));
                std::vector<ColourBlock> resumed(static_cast<std::size_t>(room));
                // A resumed pass adds to the blocks found before its point, so those must be in
                // place first. With BlockCount 3 and 7 blocks in the whole line, three are copied,
                // the count starts at 3, and the pass must end with the same 7.
                std::copy(whole.blocks.begin(), whole.blocks.begin() + point.BlockCount,
                          resumed.begin());
                int resumedCount = point.BlockCount;
                // A spacing far beyond any line length, so this pass is asked for no stop.
                EveryFew none(1 << 30);
                uint32_t resumedState = 0;
                ASSERT_TRUE(ColourCFamilyLineFrom(source, point, 0, resumed.data(), resumedCount,
                                                  room, none, stopped, resumedState));
                resumed.resize(static_cast<std::size_t>(resumedCount));
                ASSERT_EQ(resumedState, whole.state)
                    << "from " << point.Pos << ": " << std::string(text.begin(), text.end());
                ASSERT_EQ(resumed, whole.blocks)
                    << "from " << point.Pos << ": " << std::string(text.begin(), text.end());
            }
        }
    }
}

TEST(ParserProperty, MarkupBlocksFitTheRoom) {
    std::mt19937 rng(7u);
    std::vector<std::u16string> lines;
    for (int k = 0; k < 20000; ++k)
        lines.push_back(RandomLine(rng));
    ExactLineSource source(lines);
    uint32_t painted = 0;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        for (uint32_t in : {painted, static_cast<uint32_t>(rng() % 32)}) {
            // The flag calls ColourMarkupLine directly, which is why this test sets up no
            // LanguageScope.
            const Painted p = PaintWithSpareRoom(source, i, in, true);
            CheckBlocks(p.blocks, source.LineLength(i));
            // The state going in can have bit 4 set (16 to 31), but only the low four bits may
            // come out.
            EXPECT_EQ(p.state & ~0x0Fu, 0u);
            if (testing::Test::HasFailure()) {
                ADD_FAILURE() << "line " << i << ": "
                              << std::string(lines[i].begin(), lines[i].end());
                return;
            }
        }
        painted = PaintWithSpareRoom(source, i, painted, true).state;
    }
}

}  // namespace
