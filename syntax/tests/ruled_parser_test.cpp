// The rule-table languages: the state-only pass against the painting pass on
// random lines, the blocks they give, and the choice of a language from a
// path or a "#!" line.

#include <gtest/gtest.h>

#include <random>

#include "syntax/language_table.h"
#include "syntax/ruled_parser.h"
#include "syntax/tests/parse_helpers.h"

namespace {

// Characters and pieces the rule tables react to.
const std::u16string kPieces[] = {
    u"\"",   u"'",      u"`",      u"\\",         u"/",   u"*",    u"#",      u"-",    u"--",
    u"//",   u"/*",     u"*/",     u"\"\"\"",     u"'''", u"r#\"", u"\"#",    u"br\"", u"$#",
    u"'a",   u"'x'",    u"'\\n'",  u"```",        u"~~~", u"## ",  u" ",      u"\t",   u"0",
    u"1e-",  u"x",      u"r",      u"b",          u"def", u"fn",   u"SELECT", u"true", u"=",
    u";",    u"\u00e9", u"\u4e2d", u"\U0001F600", u"q(",  u"s{",   u"y/",     u"%w[",  u"%(",
    u"<<~E", u"<<-E",   u"<< E",   u"E",          u"?",   u"$",    u"(",      u")",    u"{",
    u"}",    u"((",     u"))",     u"__END__",    u"m",   u"s",    u"t",      u"qw",   u"tr",
    u"my",   u"sub",    u"->",     u"@",          u"_",
};

// Lengths count UTF-16 units: the emoji piece is a surrogate pair and adds two. The longest line
// is 14 times "__END__" plus the backslash, 99 units.
std::u16string RandomLine(std::mt19937& rng) {
    std::uniform_int_distribution<int> pieces(0, 14);
    std::uniform_int_distribution<int> pick(0, static_cast<int>(std::size(kPieces)) - 1);
    std::u16string line;
    const int count = pieces(rng);
    for (int k = 0; k < count; ++k)
        line += kPieces[pick(rng)];
    if (rng() % 4 == 0)
        line += u'\\';
    return line;
}

// Any state the parsers could have carried, including ones of other languages.
uint32_t RandomState(std::mt19937& rng) {
    // Values 0 to 13 in the bits from 8 up say what is open; 13 gives 0xD00. A new kind of open
    // state needs a larger modulus to be drawn here.
    const uint32_t open = (rng() % 14) << 8;
    // The low five bits belong to the editor's own parsers and are put in on purpose, since the
    // test demands that they are gone afterwards. C++ leaves the order of these draws open, so the
    // same seed may give other states with another compiler.
    return open | (rng() % 2 ? RS_PREPROCESSOR : 0) | (rng() % 2 ? RS_SECOND_PART : 0) |
           ((rng() % 4) << RS_HASH_SHIFT) | ((rng() % 3) << RS_DEPTH_SHIFT) | (rng() % 32);
}

TEST(RuledParser, StateOnlyPassEqualsPaintingPassInEveryLanguage) {
    // Relies on the ruled languages being numbered without gaps from JavaScript up, so that one
    // added before kLanguageCount is tested without a change here.
    for (int language = JavaScript; language < kLanguageCount; ++language) {
        SCOPED_TRACE("language " + std::to_string(language));
        LanguageScope scope(language);
        std::mt19937 rng(20261225u + static_cast<unsigned>(language));
        std::vector<std::u16string> lines;
        for (int k = 0; k < 8000; ++k)
            lines.push_back(RandomLine(rng));
        ExactLineSource source(lines);
        uint32_t chained = 0;
        for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
            // The chained state is one that real text leads to; the random one may not fit the
            // language at all, and both passes must still agree on it.
            for (uint32_t in : {chained, RandomState(rng)}) {
                const uint32_t stateOnly = LineState(source, i, in);
                const Painted p = PaintLine(source, i, in);
                const int n = source.LineLength(i);
                // Follows from the order checked below: strictly rising positions from 0 to n
                // leave room for n + 1 blocks at most, so an empty line gets one at the most.
                bool blocksOk = static_cast<int>(p.blocks.size()) <= n + 1;
                for (std::size_t k = 0; k < p.blocks.size(); ++k) {
                    // Stricter than the property test of the other parsers, which lets two blocks
                    // share a position. The result is gathered in one flag so that a bad line
                    // gives a single message.
                    blocksOk = blocksOk && p.blocks[k].CharPos >= 0 && p.blocks[k].CharPos <= n &&
                               p.blocks[k].ColourIndex >= CLR_TEXT &&
                               p.blocks[k].ColourIndex <= CLR_PREPROCESSOR &&
                               (k == 0 || p.blocks[k - 1].CharPos < p.blocks[k].CharPos);
                }
                // The editor's own parsers' bits never leak into these states.
                if (stateOnly != p.state || (p.state & 0xFFu) != 0 || !blocksOk) {
                    ADD_FAILURE() << "line " << i << " state " << in << " gives " << stateOnly
                                  << " / " << p.state << ": "
                                  << std::string(lines[i].begin(), lines[i].end());
                    return;
                }
            }
            // Taken from `chained` again, so the random state never gets into the chain.
            chained = LineState(source, i, chained);
        }
    }
}

TEST(RuledParser, StatesCarryOnlyWhatSpansLines) {
    struct Case {
        int language;
        std::u16string line;
        uint32_t state;
    };
    // Each line starts from state 0. The count in the hash bits is what the closing mark has to
    // match: r##" stores 2, so the "# after "raw" is one hash short and the string stays open. A
    // Markdown fence stores only what goes beyond three marks, so three back quotes give 0 and
    // four give 1.
    const Case cases[] = {
        {Python, u"s = \"\"\"open", RS_TRIPLE_DOUBLE},
        {Python, u"s = 'line string", 0},  // closed by the line end
        {Python, u"s = 'continued\\", RS_SINGLE_QUOTED},
        {Python, u"x = 1  # \"\"\" in a comment", 0},
        {JavaScript, u"t = `template", RS_BACK_QUOTED},
        {JavaScript, u"/* open", RS_BLOCK_COMMENT},
        {Rust, u"let s = r##\"raw \"# still", RS_RAW_STRING | (2u << RS_HASH_SHIFT)},
        {Rust, u"fn f<'a>(x: &'a str)", 0},
        {Shell, u"echo 'spans", RS_SINGLE_QUOTED},
        {Shell, u"echo can\\'t", 0},           // an escaped quote opens nothing
        {Shell, u"x=$((y << 2)) <<< 'z'", 0},  // a shift and a here-string
        {Perl, u"=pod", RS_DOC_BLOCK},
        {Perl, u"=cut", 0},
        {Perl, u"= 1;", 0},  // "=" without a word opens nothing
        {Ruby, u"=begin", RS_DOC_BLOCK},
        {Ruby, u"=beginning", 0},
        {CMake, u"#[==[ open", RS_BRACKET_COMMENT | (2u << RS_HASH_SHIFT)},
        {CMake, u"#[[ closed ]] # and a comment", 0},
        {CMake, u"#[ not a bracket", 0},
        {Sql, u"SELECT 'it''s", RS_SINGLE_QUOTED},
        {ObjectiveC, u"#define LONG \\", RS_PREPROCESSOR},
        {Markdown, u"```python", RS_FENCE},
        {Markdown, u"~~~", RS_TILDE_FENCE},
        {Markdown, u"````md", RS_FENCE | (1u << RS_HASH_SHIFT)},  // closed by four or more
        {Css, u"a { b: \"c", 0},
    };
    for (const Case& c : cases) {
        LanguageScope scope(c.language);
        ExactLineSource source({c.line});
        EXPECT_EQ(LineState(source, 0, 0), c.state)
            << c.language << ": " << std::string(c.line.begin(), c.line.end());
    }
    // A here-document runs to the line that is its end word alone.
    {
        LanguageScope shell(Shell);
        // The quote in "it's" lies in the body and must not open a string, and the comment after
        // the end word must not keep the here-document from starting.
        ExactLineSource doc({u"cat <<'EOF' # c", u"it's", u"EOF ", u"EOF", u"x"});
        uint32_t state = 0;
        std::vector<uint32_t> states;
        for (int line = 0; line < 5; ++line)
            states.push_back(state = LineState(doc, line, state));
        // Only the open kind is compared, leaving the other bits free; the next two checks then
        // demand that the body lines keep the whole state unchanged.
        EXPECT_EQ(states[0] & RS_OPEN_MASK, RS_HERE_DOC);
        EXPECT_EQ(states[1], states[0]);
        EXPECT_EQ(states[2], states[0]);  // not alone: a blank follows
        EXPECT_EQ(states[3], 0u);
        EXPECT_EQ(states[4], 0u);
    }
    // Inside a fence only a closing fence of the same kind ends it.
    LanguageScope scope(Markdown);
    ExactLineSource fence({u"~~~ not a close", u"  ```  ", u"# no heading"});
    EXPECT_EQ(LineState(fence, 0, RS_FENCE), RS_FENCE);
    EXPECT_EQ(LineState(fence, 1, RS_FENCE), 0u);
    EXPECT_EQ(LineState(fence, 1, RS_TILDE_FENCE), RS_TILDE_FENCE);
}

TEST(LanguageTable, NamesAndInterpreterLinesChooseTheLanguage) {
    struct Case {
        std::u16string_view path;
        std::u16string_view firstLine;
        int language;
    };
    // A known whole name comes before the extension: cmakelists.TXT is CMake although notes.txt is
    // plain text, and case does not matter in either. A dot in a folder, as in a.b\Dockerfile, is
    // not taken for an extension. The "#!" line counts only when the name settles nothing, and
    // CFamily is what remains when that line does not help either.
    const Case cases[] = {
        {u"\\work\\tool", u"#!/usr/bin/env python3", Python},
        {u"\\work\\tool", u"#!/usr/bin/env -S python3.11 -u", Python},
        {u"\\work\\tool", u"#! /bin/bash -e", Shell},
        {u"\\work\\tool", u"#!/bin/sh", Shell},
        {u"\\work\\tool", u"#!/usr/bin/perl -w", Perl},
        {u"\\work\\tool", u"#!/usr/bin/awk -f", CFamily},  // not one we colour
        {u"\\work\\tool", u"# a comment", CFamily},
        {u"\\work\\tool.rb", u"#!/usr/bin/env python3", Ruby},  // the extension decides
        {u"\\work\\Makefile", u"#!/bin/sh", Makefile},
        {u"\\work\\GNUmakefile", u"", Makefile},
        {u"\\work\\cmakelists.TXT", u"", CMake},
        {u"\\work\\notes.txt", u"#!/bin/sh", PlainText},
        {u"\\work\\a.b\\Dockerfile", u"", Dockerfile},
        {u"\\web\\page.html", u"", Markup},
        {u"\\web\\app.js", u"", JavaScript},
        {u"\\web\\data.JSON", u"", Json},
        {u"\\src\\lib.rs", u"", Rust},
        {u"\\src\\main.cpp", u"#!/bin/sh", CFamily},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SourceLanguageFor(c.path, c.firstLine), c.language)
            << std::string(c.path.begin(), c.path.end()) << " / "
            << std::string(c.firstLine.begin(), c.firstLine.end());
    }
}

TEST(RuledParser, KeywordTablesFollowTheirLanguagesCase) {
    auto is = [](int language, std::u16string_view word) {
        // The length goes along because a string_view need not end in a null character.
        return IsRuledKeyword(language, word.data(), static_cast<int>(word.size()));
    };
    // Python tells "def" from "DEF", while SQL and CMake accept their words in any mix of case.
    EXPECT_TRUE(is(Python, u"def"));
    EXPECT_FALSE(is(Python, u"DEF"));
    EXPECT_TRUE(is(Sql, u"SeLeCt"));
    EXPECT_TRUE(is(CMake, u"ADD_EXECUTABLE"));
    EXPECT_TRUE(is(Dockerfile, u"FROM"));
    // A word of one language must not show up in the table of another.
    EXPECT_FALSE(is(Rust, u"def"));
    EXPECT_FALSE(is(Css, u"body"));
    EXPECT_FALSE(is(Markdown, u"def"));
    // IsKeyword takes no language and goes by SourceLanguage, so the scope must be set before the
    // call.
    LanguageScope scope(Go);
    std::u16string word = u"func";
    EXPECT_TRUE(IsKeyword(word.data(), 4));  // the language-wide test asks the table
}

}  // namespace
