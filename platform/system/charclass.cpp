/*
 * Answers class, case-mapping and case-blind comparison queries on single UTF-16 code units by
 * indexing tables with the unit. The tables are built on the first query, from a UTF-8 locale
 * opened for that purpose or from ASCII rules when none opens, and are only read after that. A
 * surrogate half belongs to no class and maps to itself, so letters outside the basic plane are
 * neither classified nor case-folded.
 */
#include "platform/system/charclass.h"

#include <locale.h>
#include <wctype.h>
#include <clocale>
#include <cstdint>
#include <memory>
#include <mutex>

namespace platform {

namespace {

enum : std::uint8_t {
    kLetter = 1,
    kDigit = 2,
    kSpace = 4,
    kUpper = 8,
    kLower = 16,
};

// One table for all 65536 code units, filled once from a fixed UTF-8 locale,
// so the answers never follow the process locale (LANG, setlocale).
struct Tables {
    // Bitwise OR of the class bits above, indexed by code unit; 0 means the unit is in no class.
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
    // The names are tried in turn because which of them is installed depends on the system. If all
    // fail, loc stays null and the loop takes its ASCII branch.
    locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (!loc)
        loc = newlocale(LC_CTYPE_MASK, "C.utf8", static_cast<locale_t>(nullptr));
    if (!loc)
        loc = newlocale(LC_CTYPE_MASK, "en_US.UTF-8", static_cast<locale_t>(nullptr));
    // The counter is wider than char16_t on purpose: a 16-bit one would wrap from 0xFFFF to 0 and
    // the loop would never end.
    for (std::uint32_t c = 0; c < 0x10000; ++c) {
        char16_t u = static_cast<char16_t>(c);
        std::uint8_t f = 0;
        // Both maps start as the identity, so a unit without a usable case partner converts to
        // itself.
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
    // Must run after the loop above, which assigns each flags entry whole and would undo this.
    // Each start is the digit zero of ten consecutive units: 0x0660 covers 0x0660 to 0x0669.
    // Clearing the letter and case bits makes IsLetter false, while IsAlnum stays true through
    // kDigit.
    for (char16_t start : kDigitBlocks) {
        for (char16_t c = start; c < start + 10; ++c) {
            t->flags[c] =
                static_cast<std::uint8_t>((t->flags[c] & ~(kLetter | kUpper | kLower)) | kDigit);
        }
    }
    return t;
}

const Tables& GetTables() {
    // A function-local static is initialised once even when several threads ask first; the others
    // wait until the tables are complete.
    static const std::unique_ptr<Tables> tables = BuildTables();
    return *tables;
}

inline bool Has(char16_t c, std::uint8_t flag) {
    // One matching bit is enough, so a combined mask works as "or": kLetter | kDigit is 3 and
    // accepts either class.
    return (GetTables().flags[c] & flag) != 0;
}

}  // namespace

bool IsLetter(char16_t c) {
    return Has(c, kLetter);
}
bool IsDigit(char16_t c) {
    return Has(c, kDigit);
}
bool IsAlnum(char16_t c) {
    return Has(c, kLetter | kDigit);
}
bool IsSpace(char16_t c) {
    return Has(c, kSpace);
}
bool IsUpper(char16_t c) {
    return Has(c, kUpper);
}
bool IsLower(char16_t c) {
    return Has(c, kLower);
}
char16_t ToUpper(char16_t c) {
    return GetTables().upper[c];
}
char16_t ToLower(char16_t c) {
    return GetTables().lower[c];
}

int CompareNoCase(std::u16string_view a, std::u16string_view b) {
    const Tables& t = GetTables();
    std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Order follows the lower-cased unit values, not any language's alphabet: "Zoo" against
        // "apple" compares 'z' with 'a' and gives 1.
        char16_t x = t.lower[a[i]];
        char16_t y = t.lower[b[i]];
        if (x != y)
            return x < y ? -1 : 1;
    }
    // With equal common parts the shorter text sorts first: "AB" against "abc" gives -1.
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

}  // namespace platform
