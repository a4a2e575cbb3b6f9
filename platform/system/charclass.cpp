#include "platform/system/charclass.h"

#include <cstdint>

#include "platform/system/charclass_flags.h"

namespace platform {

namespace {

using namespace charclass_flags;

// One table for all 65536 code units, made at build time from a fixed UTF-8
// locale (charclass_table_maker.cpp), so the answers never follow the
// process locale and no start-up fills them.
#include "charclass_tables.inc"

inline bool Has(char16_t c, std::uint8_t flag) {
    return (kFlagTable[c] & flag) != 0;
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
    return kUpperTable[c];
}
char16_t ToLower(char16_t c) {
    return kLowerTable[c];
}

int CompareNoCase(std::u16string_view a, std::u16string_view b) {
    std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        char16_t x = kLowerTable[a[i]];
        char16_t y = kLowerTable[b[i]];
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

}  // namespace platform
