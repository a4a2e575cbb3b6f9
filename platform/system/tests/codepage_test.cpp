/*
 * Checks the conversions between bytes and UTF-16 text for UTF-8 and Windows-1252. Most checks go
 * through Decode and Encode, which call the raw buffer functions and also test the promised output
 * sizes. The central rule is that UTF-8 bytes which do not decode are kept as units from U+DC80 to
 * U+DCFF, so that encoding gives the same bytes back. Text with no form in the page turns into
 * '?', and FirstUnstorable has to agree with the encoder about where that starts. The last test
 * sets the active page, which the whole process shares.
 */
#include "platform/system/codepage.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace platform {
namespace {

// One unit per input byte is room enough: a four-byte sequence yields two units, and an
// undecodable byte yields one. The string is then cut to the count returned.
std::u16string Decode(CodePage page, std::string_view bytes) {
    std::u16string out(bytes.size(), u'\0');
    std::size_t n = DecodeBytes(page, bytes.data(), bytes.size(), out.data());
    EXPECT_LE(n, bytes.size());
    out.resize(n);
    return out;
}

// Three bytes per unit is the bound, as a surrogate pair spends two units on four bytes. For two
// units the buffer has 10 bytes, and those at 6 to 9 must come back unchanged.
std::string Encode(CodePage page, std::u16string_view text) {
    // Guard bytes after the promised bound catch any overrun.
    std::string out(text.size() * 3 + 4, '\x5A');
    std::size_t n = EncodeText(page, text.data(), text.size(), out.data());
    EXPECT_LE(n, text.size() * 3);
    EXPECT_EQ(out.substr(text.size() * 3), "\x5A\x5A\x5A\x5A");
    out.resize(n);
    return out;
}

TEST(CodePageUtf8, RandomBytesRoundTripExactly) {
    // The seed is fixed, so a failing round number names the same bytes on the next run.
    std::mt19937 rng(1234);
    for (int round = 0; round < 2000; ++round) {
        std::string bytes(rng() % 64, '\0');
        // Mix plain random bytes with runs biased towards UTF-8 lead and continuation bytes.
        for (char& b : bytes) {
            unsigned r = rng();
            // Bit 8 chooses the kind of byte: r = 0x141 gives 0x80 | 0x41 = 0xC1, while r = 0x041
            // gives plain 'A'. Bytes of 0x80 and up are thus the larger share, which makes both
            // whole and broken sequences likely.
            b = static_cast<char>((r & 0x100) ? (0x80 | (r & 0x7F)) : (r & 0xFF));
        }
        std::u16string text = Decode(CodePage::Utf8, bytes);
        ASSERT_EQ(Encode(CodePage::Utf8, text), bytes) << "round " << round;
    }
}

TEST(CodePageUtf8, ValidTextDecodesWithZerosAndSurrogatePairs) {
    // The lengths are passed because both texts hold zeros. The bytes count 1+1+1+2+3+4+4+1 = 17,
    // and the units 1+1+1+1+1+2+2+1 = 10, each of the two four-byte sequences giving a pair.
    std::string bytes("a\0b\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF\0", 17);
    std::u16string expected(u"a\0b\u00E9\u20AC\U0001F600\U0010FFFF\0", 10);
    EXPECT_EQ(Decode(CodePage::Utf8, bytes), expected);
    EXPECT_EQ(Encode(CodePage::Utf8, expected), bytes);
    EXPECT_EQ(FromUtf8(bytes), expected);
    EXPECT_EQ(ToUtf8(expected), bytes);
}

TEST(CodePage, AsciiFastPathsHandleEveryAlignment) {
    // ASCII runs of every length around 8 and 16 units, broken by other characters.
    std::string line = "the quick brown fox jumps over the lazy dog 0123456789";
    // The line has 54 characters, so the run before é shrinks from 54 to 21 while the one after it
    // grows from 0 to 33. The second run also starts at a different offset each time.
    for (std::size_t cut = 0; cut < 34; ++cut) {
        std::u16string head = FromUtf8(line.substr(cut)), tail = FromUtf8(line.substr(0, cut));
        std::string utf8 = line.substr(cut) + "\xC3\xA9" + line.substr(0, cut) + "\xFF";
        std::u16string text = head + u"\u00E9" + tail + u"\xDCFF";
        EXPECT_EQ(Decode(CodePage::Utf8, utf8), text) << cut;
        EXPECT_EQ(Encode(CodePage::Utf8, text), utf8) << cut;
        std::string cp1252 = line.substr(cut) + "\xE9" + line.substr(0, cut) + "\x80";
        std::u16string text1252 = head + u"\u00E9" + tail + u"\u20AC";
        EXPECT_EQ(Decode(CodePage::Windows1252, cp1252), text1252) << cut;
        EXPECT_EQ(Encode(CodePage::Windows1252, text1252), cp1252) << cut;
    }
}

struct InvalidCase {
    const char* what;
    std::string bytes;
    std::u16string expected;
};

TEST(CodePageUtf8, InvalidSequencesBecomeEscapedBytes) {
    // A rejected byte b becomes 0xDC00 + b, and decoding resumes at the very next byte. In C3 C3
    // A9 the first lead is escaped alone as DCC3, and the C3 A9 behind it still reads as é. A cut
    // sequence likewise leaves the 'A' after it intact.
    const InvalidCase cases[] = {
        {"lone continuation", "\x80", u"\xDC80"},
        {"two-byte overlong", "\xC0\xAF", u"\xDCC0\xDCAF"},
        {"C1 overlong", "\xC1\xBF", u"\xDCC1\xDCBF"},
        {"three-byte overlong", "\xE0\x80\xAF", u"\xDCE0\xDC80\xDCAF"},
        {"four-byte overlong", "\xF0\x80\x80\xAF", u"\xDCF0\xDC80\xDC80\xDCAF"},
        {"encoded high surrogate", "\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},
        {"encoded low surrogate", "\xED\xBF\xBF", u"\xDCED\xDCBF\xDCBF"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},
        {"F5 lead", "\xF5\x80\x80\x80", u"\xDCF5\xDC80\xDC80\xDC80"},
        {"FF byte", "\xFF", u"\xDCFF"},
        {"truncated then ASCII",
         "\xE2\x82"
         "A",
         u"\xDCE2\xDC82"
         u"A"},
        {"truncated at end", "a\xF0\x9F\x98", u"a\xDCF0\xDC9F\xDC98"},
        {"lead then lead", "\xC3\xC3\xA9", u"\xDCC3\u00E9"},
    };
    for (const InvalidCase& c : cases) {
        EXPECT_EQ(Decode(CodePage::Utf8, c.bytes), c.expected) << c.what;
        EXPECT_EQ(Encode(CodePage::Utf8, c.expected), c.bytes) << c.what;
    }
}

TEST(CodePageUtf8, LoneSurrogatesOutsideTheEscapeRangeBecomeQuestionMarks) {
    EXPECT_EQ(Encode(CodePage::Utf8,
                     u"a\xD800"
                     u"b"),
              "a?b");
    EXPECT_EQ(Encode(CodePage::Utf8, u"\xDFFF"), "?");
    // These two units lie just outside either end of the escape range DC80 to DCFF.
    EXPECT_EQ(Encode(CodePage::Utf8, u"\xDC7F\xDD00"), "??");
    EXPECT_EQ(Encode(CodePage::Utf8, u"\xD83D"), "?");  // high surrogate at the end
    // The first half is followed by another first half and so is lost as one '?'; the second one
    // pairs with DE00 and becomes the four bytes of U+1F600.
    EXPECT_EQ(Encode(CodePage::Utf8, u"\xD83D\xD83D\xDE00"), "?\xF0\x9F\x98\x80");
    // The widest unit still fits the 3-bytes-per-unit bound.
    EXPECT_EQ(Encode(CodePage::Utf8, u"\xFFFF"), "\xEF\xBF\xBF");
}

TEST(CodePage1252, EveryByteRoundTrips) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    std::u16string text = Decode(CodePage::Windows1252, all);
    ASSERT_EQ(text.size(), 256u);
    EXPECT_EQ(Encode(CodePage::Windows1252, text), all);
    EXPECT_EQ(text[0x80], u'\u20AC');
    EXPECT_EQ(text[0x9F], u'\u0178');
    EXPECT_EQ(text[0xE9], u'\u00E9');
    // Windows-1252 assigns no character to these five bytes. They decode to the control character
    // of the same value, without which the round trip of all 256 bytes would fail.
    for (int undefined : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
        EXPECT_EQ(text[undefined], static_cast<char16_t>(undefined));
    }
}

TEST(CodePage1252, MissingCharactersBecomeOneQuestionMarkEach) {
    // A whole pair costs one '?', not two. U+0080 is lost too, because byte 0x80 already stands
    // for the euro sign.
    EXPECT_EQ(Encode(CodePage::Windows1252, u"\u4E00x\U0001F600y\u0080\xD800"), "?x?y??");
    EXPECT_EQ(Encode(CodePage::Windows1252, std::u16string(u"\0\u20AC", 2)),
              std::string("\0\x80", 2));
}

TEST(CodePage, FirstUnstorableFindsWhatWouldBecomeAQuestionMark) {
    // first equals the length of the text when all of it can be stored: a, a pair, b and '?' are 5
    // units, so 5 means nothing was found.
    const struct {
        CodePage page;
        std::u16string text;
        std::size_t first;
    } cases[] = {
        {CodePage::Utf8, u"a\U0001F600b?", 5},  // a pair and a real '?' are stored
        {CodePage::Utf8,
         u"a\xD83D"
         u"b",
         1},
        {CodePage::Utf8, u"ab\xDE00", 2},
        {CodePage::Utf8, u"\xDC80\xDCFF", 2},  // escaped bytes go back as bytes
        {CodePage::Utf8, u"\xDC7F", 0},
        {CodePage::Utf8, u"x\xD83D", 1},  // a first half at the end
        {CodePage::Windows1252, u"\u20AC\u00E9\u0081?", 4},
        {CodePage::Windows1252, u"ab\u0101", 2},
        {CodePage::Windows1252, u"a\U0001F600", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FirstUnstorable(c.page, c.text.data(), c.text.size()), c.first)
            << static_cast<int>(c.page) << " " << c.first;
        // Whatever it finds is exactly what the encoder would turn into '?'.
        const std::string bytes = Encode(c.page, c.text.substr(0, c.first));
        // An exact round trip of the part before the index shows that no earlier unit was lost.
        EXPECT_EQ(Decode(c.page, bytes), c.text.substr(0, c.first));
    }
}

TEST(CodePage, ActivePageDrivesTheConvenienceForms) {
    // Set before any read, so the choice from the environment or the settings
    // (the user's own profile when run outside CTest) is never consulted.
    SetActiveCodePage(CodePage::Windows1252);
    EXPECT_EQ(ActiveCodePage(), CodePage::Windows1252);
    EXPECT_EQ(BytesToText("\x80\xE9"), u"\u20AC\u00E9");
    EXPECT_EQ(TextToBytes(u"\u20AC\u00E9"), "\x80\xE9");
    // The same byte now reads differently: 0x80 was the euro sign under Windows-1252 and is an
    // escaped byte under UTF-8.
    SetActiveCodePage(CodePage::Utf8);
    EXPECT_EQ(BytesToText("\x80\xC3\xA9"), u"\xDC80\u00E9");
    EXPECT_EQ(TextToBytes(u"\xDC80\u00E9"), "\x80\xC3\xA9");
}

}  // namespace
}  // namespace platform
