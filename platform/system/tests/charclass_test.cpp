/*
 * Checks the character classes and case mappings against one table of UTF-16 units, and the
 * case-blind comparison against pairs of strings. The table is run under several process locales
 * in turn, so an answer that leaned on setlocale would differ between runs. The locale is state of
 * the whole process, so the test that changes it ends by setting plain C again.
 */
#include "platform/system/charclass.h"

#include <gtest/gtest.h>

#include <clocale>

namespace platform {
namespace {

// One unit with the answers expected for it. There is no alphanumeric column, since CheckTable
// derives that answer as letter or digit. A unit without another case has itself in both up and
// low.
struct ClassCase {
    char16_t c;
    bool letter, digit, space, upper, lower;
    char16_t up, low;
};

// Upper and lower are not opposites: U+4E2D is a letter with neither. U+0663 and U+FF15 count as
// digits although they lie outside 0 to 9, and the surrogate halves belong to no class.
const ClassCase kCases[] = {
    {u'a', true, false, false, false, true, u'A', u'a'},
    {u'Z', true, false, false, true, false, u'Z', u'z'},
    {u'5', false, true, false, false, false, u'5', u'5'},
    {u'_', false, false, false, false, false, u'_', u'_'},
    {u' ', false, false, true, false, false, u' ', u' '},
    {u'\t', false, false, true, false, false, u'\t', u'\t'},
    {u'\r', false, false, true, false, false, u'\r', u'\r'},
    {u'\f', false, false, true, false, false, u'\f', u'\f'},
    {u'\u00E9', true, false, false, false, true, u'\u00C9', u'\u00E9'},   // é
    {u'\u00C4', true, false, false, true, false, u'\u00C4', u'\u00E4'},   // Ä
    {u'\u03A9', true, false, false, true, false, u'\u03A9', u'\u03C9'},   // Ω
    {u'\u0436', true, false, false, false, true, u'\u0416', u'\u0436'},   // ж
    {u'\u4E2D', true, false, false, false, false, u'\u4E2D', u'\u4E2D'},  // CJK
    {u'\u3000', false, false, true, false, false, u'\u3000', u'\u3000'},  // ideographic space
    {u'\u0663', false, true, false, false, false, u'\u0663', u'\u0663'},  // Arabic-Indic three
    {u'\uFF15', false, true, false, false, false, u'\uFF15', u'\uFF15'},  // fullwidth five
    {u'\0', false, false, false, false, false, u'\0', u'\0'},
    {u'\xD800', false, false, false, false, false, u'\xD800', u'\xD800'},
    {u'\xDC80', false, false, false, false, false, u'\xDC80', u'\xDC80'},
};

void CheckTable(const char* locale) {
    for (const ClassCase& k : kCases) {
        // The unit is traced as a number because a zero or half a pair has no printable form; é
        // shows as U+e9.
        SCOPED_TRACE(::testing::Message() << locale << " U+" << std::hex << int(k.c));
        EXPECT_EQ(IsLetter(k.c), k.letter);
        EXPECT_EQ(IsDigit(k.c), k.digit);
        EXPECT_EQ(IsAlnum(k.c), k.letter || k.digit);
        EXPECT_EQ(IsSpace(k.c), k.space);
        EXPECT_EQ(IsUpper(k.c), k.upper);
        EXPECT_EQ(IsLower(k.c), k.lower);
        EXPECT_EQ(ToUpper(k.c), k.up);
        EXPECT_EQ(ToLower(k.c), k.low);
    }
}

TEST(CharClass, SameAnswersWhateverTheProcessLocale) {
    // The first use happens under the plain C locale, where the C library's own
    // classification knows nothing beyond ASCII.
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    CheckTable("C");
    // setlocale returns null and changes nothing where the system lacks the locale, so the run is
    // skipped instead of repeating the previous one under a wrong label.
    if (std::setlocale(LC_ALL, "C.UTF-8"))
        CheckTable("C.UTF-8");
    if (std::setlocale(LC_ALL, "POSIX"))
        CheckTable("POSIX");
    std::setlocale(LC_ALL, "C");
}

TEST(CharClass, CompareNoCase) {
    struct Case {
        std::u16string_view a, b;
        int sign;
    };
    // Order is taken after folding case: as raw units 'a' (0x61) would sort after 'B' (0x42), yet
    // -1 is expected. When one text is a prefix of the other, the shorter one comes first.
    const Case cases[] = {
        {u"", u"", 0},
        {u"abc", u"ABC", 0},
        {u"StdAfx.CPP", u"stdafx.cpp", 0},
        {u"\u00C4rger", u"\u00E4RGER", 0},
        {u"a", u"B", -1},
        {u"B", u"a", 1},
        {u"ab", u"ABC", -1},
        {u"abc", u"AB", 1},
    };
    for (const Case& c : cases) {
        int r = CompareNoCase(c.a, c.b);
        // Reduces the result to -1, 0 or 1, so CompareNoCase is free to return a difference of any
        // size: 25 gives 1 - 0 = 1.
        EXPECT_EQ((r > 0) - (r < 0), c.sign);
        EXPECT_EQ(EqualNoCase(c.a, c.b), c.sign == 0);
    }
    // Counted: a zero unit does not end the text.
    EXPECT_NE(CompareNoCase(std::u16string_view(u"a\0b", 3), std::u16string_view(u"a\0c", 3)), 0);
}

}  // namespace
}  // namespace platform
