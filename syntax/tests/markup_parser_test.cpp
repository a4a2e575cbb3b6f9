/*
 * Pins down the markup parser: tags, attributes, quoted values, entities and comments, within one
 * line and across several. Paint and StateOnly call ColourMarkupLine directly, so the tests set no
 * SourceLanguage. Unlike the C-family cases, a line may have two expected states, since the
 * state-only call does not follow all that the painting call does. In the multi-line tests each
 * line has to be painted with the state returned for the line before.
 */
#include "syntax/markup_parser.h"

#include <gtest/gtest.h>

#include "syntax/tests/parse_helpers.h"

namespace {

constexpr int T = CLR_TEXT;
constexpr int K = CLR_KEYWORD;
constexpr int C = CLR_COMMENT;
constexpr int N = CLR_NUMBER;
constexpr int S = CLR_STRING;

Painted Paint(ExactLineSource& source, int line, uint32_t state) {
    // The extra element keeps data() from being null when the room is zero. A null block pointer
    // would turn this into a state-only call.
    std::vector<ColourBlock> room(BlockRoomFor(source.LineLength(line)) + 1);
    int count = 0;
    const uint32_t result = ColourMarkupLine(source, state, line, room.data(), count,
                                             BlockRoomFor(source.LineLength(line)));
    room.resize(count);
    return {room, result};
}

uint32_t StateOnly(ExactLineSource& source, int line, uint32_t state) {
    int count = 0;
    return ColourMarkupLine(source, state, line, nullptr, count, 0);
}

struct MarkupCase {
    uint32_t state;
    std::u16string line;
    std::vector<ColourBlock> blocks;
    uint32_t painted;
    // Differs from the painted state where a tag matters: "<a" from state 0 paints to PS_TAG_START
    // but gives 0 without blocks. A line that already starts in a tag is followed further, so v="1
    // from PS_IN_TAG gives the same open string both ways.
    uint32_t stateOnly;
};

// The tag name takes the keyword colour, and attribute names and unquoted values take the number
// colour: in "<a href=x>" the name is at 1, href at 3 and x at 8, with text between them. A quoted
// value is a string including its quotes, so in the p line it runs from 9 to the text at 12.
TEST(MarkupParser, Lines) {
    const MarkupCase cases[] = {
        {0, u"<a href=x>", {{0, T}, {1, K}, {2, T}, {3, N}, {7, T}, {8, N}, {9, T}}, 0, 0},
        {0, u"<p class=\"x\">", {{0, T}, {1, K}, {2, T}, {3, N}, {8, T}, {9, S}, {12, T}}, 0, 0},
        {0, u"</b>", {{0, T}, {2, K}, {3, T}}, 0, 0},
        {0,
         u"<xml:lang a-b=#FF0000>",
         {{0, T}, {1, K}, {9, T}, {10, N}, {13, T}, {14, N}, {21, T}},
         0,
         0},
        // Quotes outside a tag are text; words outside tags are never coloured.
        {0, u"say \"hi\" now", {{0, T}}, 0, 0},
        {0, u"<!-- a", {{0, T}, {0, C}}, PS_MARKUP_COMMENT, PS_MARKUP_COMMENT},
        {PS_MARKUP_COMMENT, u"b --> c", {{0, C}, {5, T}}, 0, 0},
        {0, u"<!-->x", {{0, T}, {0, C}, {5, T}}, 0, 0},
        {0, u"&amp;&lt;", {{0, T}, {0, S}, {5, T}, {5, S}, {9, T}}, 0, 0},
        {0, u"a && b", {{0, T}, {3, S}}, 0, 0},
        {0, u"x &", {{0, T}, {2, S}}, 0, 0},
        // The closing semicolon counts from index 2 on.
        {0, u"&;x;", {{0, T}, {0, S}, {4, T}}, 0, 0},
        {0, u"<a", {{0, T}, {1, K}}, PS_TAG_START, 0},
        {0,
         u"<a href=\"x",
         {{0, T}, {1, K}, {2, T}, {3, N}, {7, T}, {8, S}},
         PS_IN_TAG | PS_ATTR_STRING,
         0},
        // Quoted values are followed in state-only calls when the line starts in a tag.
        {PS_IN_TAG | PS_ATTR_STRING, u"y\" b>", {{0, S}, {2, T}, {3, N}, {4, T}}, 0, PS_IN_TAG},
        {PS_IN_TAG,
         u"v=\"1",
         {{0, T}, {0, N}, {1, T}, {2, S}},
         PS_IN_TAG | PS_ATTR_STRING,
         PS_IN_TAG | PS_ATTR_STRING},
        {PS_TAG_START, u"href", {{0, T}, {0, K}}, PS_TAG_START, PS_TAG_START},
        {0x1F, u"", {}, 0x0F, 0x0F},
        {PS_ENTITY, u"x", {{0, T}}, 0, 0},
    };
    for (const MarkupCase& c : cases) {
        SCOPED_TRACE(std::string(c.line.begin(), c.line.end()) + " (state " +
                     std::to_string(c.state) + ")");
        ExactLineSource source({c.line});
        const Painted p = Paint(source, 0, c.state);
        EXPECT_EQ(p.blocks, c.blocks);
        EXPECT_EQ(p.state, c.painted);
        EXPECT_EQ(StateOnly(source, 0, c.state), c.stateOnly);
    }
}

TEST(MarkupParser, TagOpenAcrossLines) {
    // A tag left open carries into the next line: its first word is still the name.
    ExactLineSource source({u"<a", u"href=\"x", u"y\" b>"});
    const Painted first = Paint(source, 0, 0);
    const Painted second = Paint(source, 1, first.state);
    const Painted third = Paint(source, 2, second.state);
    // PS_TAG_START is what makes href a keyword at 0. From PS_IN_TAG it would be an attribute name
    // in the number colour, like v in the table above.
    EXPECT_EQ(second.blocks, (std::vector<ColourBlock>{{0, T}, {0, K}, {4, T}, {5, S}}));
    EXPECT_EQ(second.state, PS_IN_TAG | PS_ATTR_STRING);
    EXPECT_EQ(third.blocks, (std::vector<ColourBlock>{{0, S}, {2, T}, {3, N}, {4, T}}));
    EXPECT_EQ(third.state, 0u);
}

TEST(MarkupParser, CommentAcrossLines) {
    ExactLineSource source({u"x <!-- a", u"", u"b --> <i>"});
    const Painted first = Paint(source, 0, 0);
    EXPECT_EQ(first.state, PS_MARKUP_COMMENT);
    const Painted empty = Paint(source, 1, first.state);
    // An empty line gives no blocks but must still pass the open comment on, or the last line
    // would start as text.
    EXPECT_TRUE(empty.blocks.empty());
    EXPECT_EQ(empty.state, PS_MARKUP_COMMENT);
    const Painted last = Paint(source, 2, empty.state);
    EXPECT_EQ(last.blocks, (std::vector<ColourBlock>{{0, C}, {5, T}, {7, K}, {8, T}}));
    EXPECT_EQ(last.state, 0u);
    // The innermost call runs first, so the lines are taken in the order 0, 1, 2. Comments carry
    // over without painting, unlike a tag opened on the line.
    EXPECT_EQ(StateOnly(source, 2, StateOnly(source, 1, StateOnly(source, 0, 0))), 0u);
}

}  // namespace
