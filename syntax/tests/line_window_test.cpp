// Long lines are coloured in windows: a state-only pass leaves points along
// the line, and a painting pass from any of them colours what follows exactly
// as the whole-line pass does. Random lines in every language that is
// coloured this way, from any carried state.

#include <gtest/gtest.h>

#include <random>

#include "syntax/ruled_parser.h"
#include "syntax/tests/parse_helpers.h"

namespace {

// What the C family and the rule tables react to, and words and numbers
// that a window edge can cut.
const std::u16string kPieces[] = {
    u"\"",  u"'",   u"`",     u"\\",     u"/",       u"*",          u"#",    u"-",    u"--",
    u"//",  u"/*",  u"*/",    u"\"\"\"", u"'''",     u"r#\"",       u"\"#",  u"br\"", u"$#",
    u"'a",  u"'x'", u"'\\n'", u"<<EOF",  u"<<-'E'",  u"#[[",        u"#[=[", u"]]",   u"]=]",
    u" ",   u"\t",  u" ",     u"0",      u"1e-5",    u"1.5",        u"0x1F", u"x",    u"r",
    u"b",   u"int", u"def",   u"fn",     u"SELECT",  u"true",       u"for",  u"=",    u";",
    u"(",   u".",   u"+",     u"\u00e9", u"\u4e2d",  u"\U0001F600", u"q(",   u"s{",   u"y/",
    u"%w[", u"%(",  u"<<~E",  u"<< E",   u"E",       u"?",          u"$",    u")",    u"{",
    u"}",   u"/x/", u"m//x",  u"$'",     u"__END__",
};

std::u16string RandomLine(std::mt19937& rng) {
    // Now and then a preprocessor line, or one that carries its state on.
    std::u16string line = rng() % 6 != 0 ? u"" : rng() % 2 ? u"#" : u"  #";
    for (int k = static_cast<int>(rng() % 61); k > 0; --k)
        line += kPieces[rng() % std::size(kPieces)];
    if (rng() % 4 == 0)
        line += u'\\';
    return line;
}

// The colour the painter gives character `pos`: that of the last block at
// or before it.
int ColourAt(const std::vector<ColourBlock>& blocks, int pos) {
    int colour = CLR_TEXT;
    for (const ColourBlock& b : blocks) {
        if (b.CharPos > pos)
            break;
        colour = b.ColourIndex;
    }
    return colour;
}

TEST(LineWindow, WindowsFromEveryPointColourAsTheWholeLine) {
    std::vector<int> languages = {CFamily, PlainText};
    for (int language = JavaScript; language < Markdown; ++language)
        languages.push_back(language);
    for (int language : languages) {
        SCOPED_TRACE("language " + std::to_string(language));
        LanguageScope scope(language);
        std::mt19937 rng(20270104u + static_cast<unsigned>(language));
        int windows = 0;
        for (int k = 0; k < 1500; ++k) {
            const std::u16string text = RandomLine(rng);
            ExactLineSource source({text});
            const int n = source.LineLength(0);
            const uint32_t in = k % 3 == 0 ? static_cast<uint32_t>(rng()) & 0x3F1F : 0;
            const Painted whole = PaintLine(source, 0, in);
            const std::string shown(text.begin(), text.end());

            EveryFew stops(1 + static_cast<int>(rng() % 5));
            bool stopped = true;
            uint32_t state = 0;
            ASSERT_TRUE(LineStatePoints(source, LineStartPoint(in), 0, stops, stopped, state));
            ASSERT_FALSE(stopped);
            ASSERT_EQ(state, whole.state) << shown;

            std::vector<ParsePoint> starts = {LineStartPoint(in)};
            starts.insert(starts.end(), stops.points.begin(), stops.points.end());
            for (const ParsePoint& point : starts) {
                ASSERT_GE(point.Pos, 0);
                ASSERT_LT(point.Pos, std::max(n, 1));
                // The state-only pass goes on from the point to the same end.
                EveryFew none(1 << 30);
                uint32_t resumedState = 0;
                ASSERT_TRUE(LineStatePoints(source, point, 0, none, stopped, resumedState));
                ASSERT_EQ(resumedState, whole.state) << "from " << point.Pos << ": " << shown;

                const int to = point.Pos + 1 + static_cast<int>(rng() % 12);
                const int room = BlockRoomFor(std::max(n, 1)) + 1;
                std::vector<ColourBlock> blocks(static_cast<std::size_t>(room));
                int count = 0;
                const int end = ColourLineWindow(source, point, 0, to, blocks.data(), count, room);
                blocks.resize(static_cast<std::size_t>(count));
                ASSERT_GE(end, std::min(to, n)) << shown;
                ASSERT_LE(end, n);
                if (n == 0)
                    continue;
                ASSERT_FALSE(blocks.empty()) << shown;
                ASSERT_EQ(blocks[0].CharPos, point.Pos);
                for (int pos = point.Pos; pos < end; ++pos) {
                    ASSERT_EQ(ColourAt(blocks, pos), ColourAt(whole.blocks, pos))
                        << "char " << pos << " from " << point.Pos << " state " << point.State
                        << " in " << in << ": " << shown;
                }
                ++windows;
            }
        }
        EXPECT_GT(windows, 3000);
    }
}

// The state-only pass ends where the stops say, and its points start later
// windows: what the view mends after an edit relies on both.
TEST(LineWindow, StopsEndThePassAndLanguagesThatSeeTheLineWholeDecline) {
    LanguageScope scope(CFamily);
    ExactLineSource source({u"int a = 1; /* note */ char* s = \"x\"; for (;;) {}"});
    class StopAtSecond : public ParseStops {
      public:
        int NextStop() const override { return seen == 0 ? 5 : 20; }
        bool Stop(const ParsePoint& point) override {
            positions.push_back(point.Pos);
            return ++seen == 2;
        }
        int seen = 0;
        std::vector<int> positions;
    } stops;
    bool stopped = false;
    uint32_t state = 77;
    ASSERT_TRUE(LineStatePoints(source, LineStartPoint(0), 0, stops, stopped, state));
    EXPECT_TRUE(stopped);
    EXPECT_EQ(state, 77u);
    ASSERT_EQ(stops.positions.size(), 2u);
    EXPECT_GE(stops.positions[0], 5);
    EXPECT_GE(stops.positions[1], 20);

    for (int language : {Basic, Markup, Markdown}) {
        LanguageScope other(language);
        EveryFew none(4);
        EXPECT_FALSE(LineStatePoints(source, LineStartPoint(0), 0, none, stopped, state));
        ColourBlock blocks[8];
        int count = 0;
        EXPECT_EQ(ColourLineWindow(source, LineStartPoint(0), 0, 4, blocks, count, 8), -1);
        EXPECT_EQ(count, 0);
        EXPECT_TRUE(none.points.empty());
    }
}

}  // namespace
