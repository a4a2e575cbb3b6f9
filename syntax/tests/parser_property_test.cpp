// Random lines built from the characters the parsers react to.

#include <gtest/gtest.h>

#include <random>

#include "syntax/markup_parser.h"
#include "syntax/tests/parse_helpers.h"

namespace {

const std::u16string kPieces[] = {
    u"\"", u"'",  u"\\", u"/",    u"*",   u"#",      u" ",      u"\t",     u"0",      u"7",
    u"x",  u"a",  u"Z",  u"_",    u"R",   u"e",      u"m",      u"Rem",    u"int",    u"DIM",
    u";",  u"<",  u">",  u"&",    u"-",   u"!",      u"=",      u".",      u"0x1F",   u"1e5",
    u"//", u"/*", u"*/", u"<!--", u"-->", u"\u00e9", u"\u4e2d", u"\u00a0", u"string", u"for",
};

std::u16string RandomLine(std::mt19937& rng) {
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
    ASSERT_LE(static_cast<int>(blocks.size()), BlockRoomFor(length));
    ASSERT_LE(static_cast<int>(blocks.size()), 2 * length + 2);
    for (size_t k = 0; k < blocks.size(); ++k) {
        EXPECT_GE(blocks[k].CharPos, 0);
        EXPECT_LE(blocks[k].CharPos, length);
        EXPECT_GE(blocks[k].ColourIndex, CLR_TEXT);
        EXPECT_LE(blocks[k].ColourIndex, CLR_PREPROCESSOR);
        if (k > 0) {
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
                const uint32_t stateOnly = LineState(source, i, in);
                const Painted p = PaintWithSpareRoom(source, i, in, false);
                if (stateOnly != p.state || testing::Test::HasFailure()) {
                    ADD_FAILURE() << "line " << i << " state " << in << ": "
                                  << std::string(lines[i].begin(), lines[i].end());
                    return;
                }
                CheckBlocks(p.blocks, source.LineLength(i));
                // A case correction does not change what the line carries.
                EXPECT_EQ(LineState(source, i, in), stateOnly);
            }
            chained = LineState(source, i, chained);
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
            const Painted p = PaintWithSpareRoom(source, i, in, true);
            CheckBlocks(p.blocks, source.LineLength(i));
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
