// Writes the character class tables of charclass.cpp as C++ source at build
// time, so that no run of the program spends its start-up filling them. The
// rules are the C library's for its C.UTF-8 locale, never the process
// locale's; decimal digits of other scripts count as digits.
//
//   tessel_charclass_maker OUT.inc

#include <locale.h>
#include <wctype.h>

#include <cstdint>
#include <cstdio>
#include <memory>

#include "platform/system/charclass_flags.h"

namespace {

using namespace platform::charclass_flags;

struct Tables {
    std::uint8_t flags[0x10000];
    char16_t upper[0x10000];
    char16_t lower[0x10000];
};

// Decimal digits of other scripts (Unicode Nd in the basic plane). The C
// library files them under "alpha"; here they are digits, as on the device.
constexpr char16_t kDigitBlocks[] = {
    0x0660, 0x06F0, 0x07C0, 0x0966, 0x09E6, 0x0A66, 0x0AE6, 0x0B66, 0x0BE6, 0x0C66, 0x0CE6, 0x0D66,
    0x0DE6, 0x0E50, 0x0ED0, 0x0F20, 0x1040, 0x1090, 0x17E0, 0x1810, 0x1946, 0x19D0, 0x1A80, 0x1A90,
    0x1B50, 0x1BB0, 0x1C40, 0x1C50, 0xA620, 0xA8D0, 0xA900, 0xA9D0, 0xA9F0, 0xAA50, 0xABF0, 0xFF10,
};

std::unique_ptr<Tables> BuildTables() {
    auto t = std::make_unique<Tables>();
    locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (!loc)
        loc = newlocale(LC_CTYPE_MASK, "C.utf8", static_cast<locale_t>(nullptr));
    if (!loc)
        loc = newlocale(LC_CTYPE_MASK, "en_US.UTF-8", static_cast<locale_t>(nullptr));
    for (std::uint32_t c = 0; c < 0x10000; ++c) {
        char16_t u = static_cast<char16_t>(c);
        std::uint8_t f = 0;
        t->upper[c] = u;
        t->lower[c] = u;
        bool surrogate = c >= 0xD800 && c <= 0xDFFF;
        if (loc && !surrogate) {
            wint_t w = static_cast<wint_t>(c);
            if (iswalpha_l(w, loc))
                f |= kLetter;
            if (iswdigit_l(w, loc))
                f |= kDigit;
            if (iswspace_l(w, loc))
                f |= kSpace;
            if (iswupper_l(w, loc))
                f |= kUpper;
            if (iswlower_l(w, loc))
                f |= kLower;
            wint_t up = towupper_l(w, loc);
            wint_t lo = towlower_l(w, loc);
            // A case partner outside the basic plane cannot be one code unit.
            if (up < 0x10000 && !(up >= 0xD800 && up <= 0xDFFF))
                t->upper[c] = static_cast<char16_t>(up);
            if (lo < 0x10000 && !(lo >= 0xD800 && lo <= 0xDFFF))
                t->lower[c] = static_cast<char16_t>(lo);
        } else if (!loc && c < 0x80) {
            // No UTF-8 locale installed: ASCII rules at least.
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
                f |= kLetter;
            if (c >= 'A' && c <= 'Z') {
                f |= kUpper;
                t->lower[c] = static_cast<char16_t>(c + 32);
            }
            if (c >= 'a' && c <= 'z') {
                f |= kLower;
                t->upper[c] = static_cast<char16_t>(c - 32);
            }
            if (c >= '0' && c <= '9')
                f |= kDigit;
            if (c == ' ' || (c >= 9 && c <= 13))
                f |= kSpace;
        }
        t->flags[c] = f;
    }
    if (loc)
        freelocale(loc);
    for (char16_t start : kDigitBlocks) {
        for (char16_t c = start; c < start + 10; ++c) {
            t->flags[c] =
                static_cast<std::uint8_t>((t->flags[c] & ~(kLetter | kUpper | kLower)) | kDigit);
        }
    }
    return t;
}

template <typename T>
void WriteTable(std::FILE* out, const char* type, const char* name, const T* values) {
    std::fprintf(out, "constexpr %s %s[0x10000] = {\n", type, name);
    for (std::uint32_t c = 0; c < 0x10000; ++c)
        std::fprintf(out, "%u,%s", static_cast<unsigned>(values[c]), c % 16 == 15 ? "\n" : "");
    std::fprintf(out, "};\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT.inc\n", argv[0]);
        return 2;
    }
    const std::unique_ptr<Tables> t = BuildTables();
    std::FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out, "// Made by tessel_charclass_maker at build time; not to be edited.\n");
    WriteTable(out, "std::uint8_t", "kFlagTable", t->flags);
    WriteTable(out, "char16_t", "kUpperTable", t->upper);
    WriteTable(out, "char16_t", "kLowerTable", t->lower);
    const bool ok = std::fclose(out) == 0;
    return ok ? 0 : 1;
}
