/*
 * Converts between bytes and UTF-16 for UTF-8 and Windows-1252, with converters that fill a
 * caller's buffer and return the count written. DecodeBytes and EncodeText pick the converter by
 * page; the string forms allocate for the worst case, convert, then shrink to the returned count.
 * A byte that is not valid UTF-8 travels through the text as a lone low surrogate and is written
 * back as the same byte. The active page sits in one atomic, settled on first use, and only
 * BytesToText and TextToBytes consult it among the string forms.
 */
#include "platform/system/codepage.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

namespace {

// 0x80..0x9F of Windows-1252; the five undefined bytes pass through as the C1
// control of the same number so they survive a round trip.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Byte 0xFF becomes U+DCFF. Valid UTF-8 never decodes to a low surrogate without a high one before
// it, so an escape cannot be confused with a real character.
constexpr char16_t kEscapeBase = 0xDC00;  // byte b (>= 0x80) <-> U+DC00 + b

inline bool IsCont(unsigned char b) {
    // Continuation bytes have the bit pattern 10xxxxxx, that is 0x80 to 0xBF.
    return (b & 0xC0) == 0x80;
}

// Copies the ASCII run at the start of `in` and returns its length. Most
// source text is ASCII, so this is the whole cost of loading most files.
inline std::size_t CopyAscii(const unsigned char* in, std::size_t n, char16_t* out) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    while (i + 16 <= n) {
        __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        // The mask collects the top bit of each of the 16 bytes, so a nonzero value means at least
        // one is not ASCII. Nothing of that chunk has been stored yet.
        if (_mm_movemask_epi8(chunk) != 0)
            break;  // the loops below stop at the byte
        // Interleaving with zero bytes widens each byte to a little-endian 16-bit unit: 0x41
        // becomes 41 00, which is U+0041.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(chunk, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(chunk, zero));
        i += 16;
    }
#endif
    while (i + 8 <= n) {
        std::uint64_t word;
        // memcpy avoids a misaligned or wrongly typed read, as in + i can be at any address.
        std::memcpy(&word, in + i, 8);
        if (word & 0x8080808080808080ull)
            break;
        for (int k = 0; k < 8; ++k)
            out[i + k] = in[i + k];
        i += 8;
    }
    // Takes the tail of fewer than eight bytes, and the ASCII bytes that precede the one that
    // stopped a wider loop.
    while (i < n && in[i] < 0x80) {
        out[i] = in[i];
        ++i;
    }
    return i;
}

// The reverse: copies the run of units below 0x80 at the start of `in` as
// bytes and returns its length.
inline std::size_t NarrowAscii(const char16_t* in, std::size_t n, char* out) {
    std::size_t i = 0;
#if defined(__SSE2__)
    // The mask covers bits 7 to 15, so a unit ANDed with it is zero exactly when it is below 0x80.
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    while (i + 16 <= n) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 8));
        __m128i over = _mm_and_si128(_mm_or_si128(a, b), high);
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(over, zero)) != 0xFFFF)
            break;  // the loop below stops at the unit
        // The pack saturates signed 16-bit values to 0..255. The check above has limited the units
        // to 0..0x7F, so each one passes unchanged.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(a, b));
        i += 16;
    }
#endif
    while (i < n && in[i] < 0x80) {
        out[i] = static_cast<char>(in[i]);
        ++i;
    }
    return i;
}

// Writes no more units than it reads bytes, which is what lets callers size `out` by the byte
// count: sequences of one to three bytes give one unit, four bytes give two, and an escaped byte
// gives one.
std::size_t DecodeUtf8(const unsigned char* in, std::size_t n, char16_t* out) {
    std::size_t i = 0;
    std::size_t o = 0;
    while (i < n) {
        if (in[i] < 0x80) {
            std::size_t run = CopyAscii(in + i, n - i, out + o);
            i += run;
            o += run;
            continue;
        }
        unsigned char b0 = in[i];
        // Each form checks this before it reads ahead, so a sequence cut off by the end of input
        // is escaped byte by byte: a final E2 82 becomes U+DCE2 U+DC82.
        std::size_t left = n - i;
        // Strict UTF-8: no overlong forms, no encoded surrogates, nothing above U+10FFFF.
        if (b0 >= 0xC2 && b0 <= 0xDF && left >= 2 && IsCont(in[i + 1])) {
            // C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
            out[o++] = static_cast<char16_t>(((b0 & 0x1F) << 6) | (in[i + 1] & 0x3F));
            i += 2;
            continue;
        }
        if (b0 >= 0xE0 && b0 <= 0xEF && left >= 3) {
            unsigned char b1 = in[i + 1];
            // The second byte carries the strictness. After E0, anything below A0 would encode a
            // value under 0x800, which has a shorter form; after ED, anything above 9F would
            // encode a surrogate.
            unsigned char lo = b0 == 0xE0 ? 0xA0 : 0x80;
            unsigned char hi = b0 == 0xED ? 0x9F : 0xBF;
            if (b1 >= lo && b1 <= hi && IsCont(in[i + 2])) {
                out[o++] = static_cast<char16_t>(((b0 & 0x0F) << 12) | ((b1 & 0x3F) << 6) |
                                                 (in[i + 2] & 0x3F));
                i += 3;
                continue;
            }
        }
        if (b0 >= 0xF0 && b0 <= 0xF4 && left >= 4) {
            unsigned char b1 = in[i + 1];
            // Likewise, F0 followed by less than 90 would stay below U+10000, and F4 followed by
            // more than 8F would pass U+10FFFF.
            unsigned char lo = b0 == 0xF0 ? 0x90 : 0x80;
            unsigned char hi = b0 == 0xF4 ? 0x8F : 0xBF;
            if (b1 >= lo && b1 <= hi && IsCont(in[i + 2]) && IsCont(in[i + 3])) {
                char32_t cp = ((b0 & 0x07) << 18) | ((b1 & 0x3F) << 12) |
                              ((in[i + 2] & 0x3F) << 6) | (in[i + 3] & 0x3F);
                // Splits the 20 bits left after the subtraction: U+1F600 leaves 0xF600, whose
                // upper part 0x3D gives 0xD83D and lower part 0x200 gives 0xDE00.
                cp -= 0x10000;
                out[o++] = static_cast<char16_t>(0xD800 + (cp >> 10));
                out[o++] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
                i += 4;
                continue;
            }
        }
        // Not the start of a valid sequence: keep the byte itself, escaped.
        out[o++] = static_cast<char16_t>(kEscapeBase + b0);
        // Only one byte is consumed, so a valid character right after a bad lead byte survives: E2
        // 41 gives U+DCE2 and then 'A'.
        ++i;
    }
    return o;
}

// Needs at most three bytes per unit: a surrogate pair takes four bytes, but for two units. The
// order of the branches matters, since a pair must be recognised before its halves are tested
// singly.
std::size_t EncodeUtf8(const char16_t* in, std::size_t n, char* outChars) {
    auto* out = reinterpret_cast<unsigned char*>(outChars);
    std::size_t o = 0;
    for (std::size_t i = 0; i < n; ++i) {
        char16_t c = in[i];
        if (c < 0x80) {
            std::size_t run = NarrowAscii(in + i, n - i, outChars + o);
            // The loop's own ++i adds the last step. The run is at least 1 because `c` itself is
            // below 0x80, so the subtraction cannot wrap.
            i += run - 1;
            o += run;
        } else if (c < 0x800) {
            out[o++] = static_cast<unsigned char>(0xC0 | (c >> 6));
            out[o++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && in[i + 1] >= 0xDC00 &&
                   in[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as F0 9F 98 80.
            char32_t cp =
                0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            out[o++] = static_cast<unsigned char>(0xF0 | (cp >> 18));
            out[o++] = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
            out[o++] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
            out[o++] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
            ++i;
        } else if (c >= 0xDC80 && c <= 0xDCFF) {
            // An escape made by DecodeUtf8 turns back into its raw byte: U+DCE2 becomes E2.
            out[o++] = static_cast<unsigned char>(c - kEscapeBase);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            out[o++] = '?';
        } else {
            out[o++] = static_cast<unsigned char>(0xE0 | (c >> 12));
            out[o++] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            out[o++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        }
    }
    return o;
}

// One byte is one unit, so `i` indexes both buffers. Bytes from 0xA0 up have the same number in
// Unicode; only 0x80 to 0x9F need the table.
std::size_t Decode1252(const unsigned char* in, std::size_t n, char16_t* out) {
    for (std::size_t i = 0; i < n;) {
        unsigned char b = in[i];
        if (b < 0x80) {
            i += CopyAscii(in + i, n - i, out + i);
            continue;
        }
        out[i++] = b < 0xA0 ? kCp1252High[b - 0x80] : b;
    }
    return n;
}

// Inverse of the table, found by linear search: U+20AC sits at index 0 and gives 0x80. A '?'
// returned for a unit of 0x80 or above always means that the page lacks it.
char Encode1252Unit(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (int k = 0; k < 32; ++k) {
        if (kCp1252High[k] == c)
            return static_cast<char>(0x80 + k);
    }
    return '?';
}

std::size_t Encode1252(const char16_t* in, std::size_t n, char* out) {
    std::size_t o = 0;
    for (std::size_t i = 0; i < n; ++i) {
        char16_t c = in[i];
        if (c < 0x80) {
            std::size_t run = NarrowAscii(in + i, n - i, out + o);
            i += run - 1;
            o += run;
            continue;
        }
        // A surrogate pair is one character the code page lacks: one '?'.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
            ++i;
            out[o++] = '?';
            continue;
        }
        out[o++] = Encode1252Unit(c);
    }
    return o;
}

// -1 until first use; then the CodePage value.
std::atomic<int> g_activePage{-1};

// Case, '-' and '_' are ignored, so "UTF-8" and "utf_8" both reduce to "utf8". `out` is left alone
// when the name is not recognised.
bool ParsePageName(const char* text, CodePage& out) {
    std::string s;
    for (const char* p = text; *p; ++p) {
        char ch = *p;
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
        if (ch != '-' && ch != '_')
            s += ch;
    }
    if (s == "utf8" || s == "65001") {
        out = CodePage::Utf8;
        return true;
    }
    if (s == "1252" || s == "cp1252" || s == "windows1252") {
        out = CodePage::Windows1252;
        return true;
    }
    return false;
}

}  // namespace

// Defined with the settings store; false when it names no code page.
bool StoredCodePage(CodePage& out);

CodePage ActiveCodePage() {
    int page = g_activePage.load(std::memory_order_acquire);
    if (page >= 0)
        return static_cast<CodePage>(page);
    CodePage chosen = CodePage::Utf8;
    const char* env = std::getenv("TESSEL_CODEPAGE");
    // An empty or unrecognised variable counts as unset and falls through to the stored choice.
    if (!(env && *env && ParsePageName(env, chosen))) {
        if (!StoredCodePage(chosen))
            chosen = CodePage::Utf8;
    }
    int expected = -1;
    // Stores only if the value is still -1. If another thread or SetActiveCodePage came first, its
    // page stands, and the load below returns that one instead of `chosen`.
    g_activePage.compare_exchange_strong(expected, static_cast<int>(chosen));
    return static_cast<CodePage>(g_activePage.load());
}

void SetActiveCodePage(CodePage page) {
    // A page set before the first query keeps ActiveCodePage from consulting the environment or
    // the settings store.
    g_activePage.store(static_cast<int>(page));
}

std::size_t DecodeBytes(CodePage page, const char* bytes, std::size_t count, char16_t* out) {
    const auto* in = reinterpret_cast<const unsigned char*>(bytes);
    return page == CodePage::Windows1252 ? Decode1252(in, count, out) : DecodeUtf8(in, count, out);
}

std::size_t EncodeText(CodePage page, const char16_t* text, std::size_t count, char* out) {
    return page == CodePage::Windows1252 ? Encode1252(text, count, out)
                                         : EncodeUtf8(text, count, out);
}

// Follows the same branches as the encoders, so a change to what they replace with '?' has to be
// made here too.
std::size_t FirstUnstorable(CodePage page, const char16_t* text, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const char16_t c = text[i];
        if (c < 0x80)
            continue;
        const bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < count && text[i + 1] >= 0xDC00 &&
                          text[i + 1] <= 0xDFFF;
        if (page == CodePage::Windows1252) {
            // A real '?' was skipped above as ASCII, so here it can only mean a missing character.
            // For a pair the index returned is that of its high half.
            if (pair || Encode1252Unit(c) == '?')
                return i;
            continue;
        }
        if (pair) {
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF &&
                   !(c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF)) {
            return i;
        }
    }
    return count;
}

std::u16string BytesToText(std::string_view bytes) {
    std::u16string text(bytes.size(), u'\0');
    text.resize(DecodeBytes(ActiveCodePage(), bytes.data(), bytes.size(), text.data()));
    return text;
}

std::string TextToBytes(std::u16string_view text) {
    // Three bytes per unit is the worst case of EncodeUtf8, reached by units such as U+20AC; the
    // 1252 encoder writes at most one.
    std::string bytes(text.size() * 3, '\0');
    bytes.resize(EncodeText(ActiveCodePage(), text.data(), text.size(), bytes.data()));
    return bytes;
}

std::u16string FromUtf8(std::string_view utf8) {
    std::u16string text(utf8.size(), u'\0');
    text.resize(
        DecodeUtf8(reinterpret_cast<const unsigned char*>(utf8.data()), utf8.size(), text.data()));
    return text;
}

std::string ToUtf8(std::u16string_view text) {
    std::string bytes(text.size() * 3, '\0');
    bytes.resize(EncodeUtf8(text.data(), text.size(), bytes.data()));
    return bytes;
}

}  // namespace platform
