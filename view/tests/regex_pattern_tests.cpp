// Regular expressions: compiling with a message for a bad pattern, matching
// UTF-16 lines (lone surrogates included) within a match limit, and the
// replacement's group references.

#include "view/regex_pattern.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Compiles patterns into a RegexPattern and checks what the object then reports. Find returns the
// index of a match, or -1, and passes the length back by reference. The object also keeps the
// outcome of the last search: LimitReached tells whether that search was cut short, and Expand
// builds a replacement from its groups. So Compile has to succeed before Find, and Find before
// Expand.
TEST(RegexPattern, FindsMatchesFromAStartAndNeverAnEmptyOne) {
    struct Case {
        std::u16string_view pattern;
        bool matchCase;
        std::u16string_view text;
        // Counted in UTF-16 units from the start of the text, as the result is: from 2 in "xaab
        // aab" gives the "ab" at 2, from 4 the "aab" at 5.
        int from;
        int start;  // -1: none
        int length;
    };
    const Case cases[] = {
        {u"a+b", true, u"xaab aab", 0, 1, 3},
        {u"a+b", true, u"xaab aab", 2, 2, 2},
        {u"a+b", true, u"xaab aab", 4, 5, 3},
        {u"ABC", false, u"x abc", 0, 2, 3},
        {u"ABC", true, u"x abc", 0, -1, 0},
        {u"x*", true, u"abc", 0, -1, 0},  // only empty matches: none
        {u"^\\s*$", true, u"   ", 0, 0, 3},
        {u"\\w+", true, u"  \u00e9t\u00e9 ", 0, 2, 3},  // letters beyond ASCII are word characters
        {u"\U0001F600+", true, u"a\U0001F600\U0001F600", 0, 1, 4},
        {u"b", true,
         u"a\xD800"
         u"b",
         0, 2, 1},  // a lone surrogate does not stop the match
        {u"(\\d+)-(\\d+)", true, u"v 12-345", 0, 2, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern.begin(), c.pattern.end()));
        RegexPattern re;
        std::u16string error;
        ASSERT_TRUE(re.Compile(c.pattern, c.matchCase, error))
            << std::string(error.begin(), error.end());
        int length = 0;
        EXPECT_EQ(re.Find(c.text.data(), static_cast<int>(c.text.size()), c.from, length), c.start);
        // Without a match only the -1 counts; the length in those rows is not compared.
        if (c.start >= 0) {
            EXPECT_EQ(length, c.length);
        }
        EXPECT_FALSE(re.LimitReached());
    }
}

TEST(RegexPattern, ABadPatternIsNamedWithItsPosition) {
    struct Case {
        std::u16string_view pattern;
        std::u16string_view words;  // part of the message
        // Positions count from 1, and an unclosed pattern is reported just past its end: "ab(c"
        // has four units and gives 5.
        std::u16string_view where;
    };
    const Case cases[] = {
        {u"ab(c", u"missing closing parenthesis", u"at position 5"},
        {u"a[b", u"missing terminating ]", u"at position 4"},
        {u"*a", u"quantifier does not follow", u"at position 1"},
    };
    for (const Case& c : cases) {
        RegexPattern re;
        std::u16string error;
        EXPECT_FALSE(re.Compile(c.pattern, true, error));
        EXPECT_FALSE(re.Compiled());
        EXPECT_NE(error.find(c.words), std::u16string::npos)
            << std::string(error.begin(), error.end());
        EXPECT_NE(error.find(c.where), std::u16string::npos)
            << std::string(error.begin(), error.end());
    }
}

TEST(RegexPattern, APatternThatWouldRunForeverStopsAtTheLimit) {
    RegexPattern re;
    std::u16string error;
    // Nested repeats can split 40 letters in 2^39 ways, and the final b makes $ fail for each of
    // them.
    ASSERT_TRUE(re.Compile(u"(a+)+$", true, error));
    const std::u16string text = std::u16string(40, u'a') + u"b";
    int length = 0;
    EXPECT_EQ(re.Find(text.data(), static_cast<int>(text.size()), 0, length), -1);
    // Find gives -1 for a plain miss too, so only this flag tells that the search was given up.
    EXPECT_TRUE(re.LimitReached());
    // The next line is matched afresh.
    EXPECT_EQ(re.Find(u"aa", 2, 0, length), 0);
    EXPECT_FALSE(re.LimitReached());
}

TEST(RegexPattern, TheReplacementTakesTheGroups) {
    RegexPattern re;
    std::u16string error;
    ASSERT_TRUE(re.Compile(u"(\\w+)=(\\w+)?(x)?", true, error));
    const std::u16string text = u"  key=value;";
    int length = 0;
    // Expand takes no match position, so it relies on this Find and is handed the same text again.
    ASSERT_EQ(re.Find(text.data(), static_cast<int>(text.size()), 0, length), 2);
    struct Case {
        std::u16string_view with;
        std::u16string_view out;
    };
    // The literals double each backslash: "a\\\\1" is a, two backslashes and 1, so the pair
    // becomes one backslash and the 1 stays a digit instead of naming a group.
    const Case cases[] = {
        {u"\\2=\\1", u"value=key"}, {u"[\\0]", u"[key=value]"},
        {u"\\3|\\9", u"|"},          // unmatched and absent groups are empty
        {u"a\\\\1", u"a\\1"},        // \\ is one backslash
        {u"\\n\\t$1", u"\\n\\t$1"},  // nothing else is special
        {u"end\\", u"end\\"},
    };
    for (const Case& c : cases) {
        std::u16string out;
        re.Expand(c.with, text.data(), out);
        EXPECT_EQ(out, c.out) << std::string(c.with.begin(), c.with.end());
    }
}

}  // namespace
