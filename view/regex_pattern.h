#pragma once
// A regular expression for the search, compiled by PCRE2 for UTF-16 text.
// Lines are matched one at a time, like the plain search; a match limit
// ends any pattern that would otherwise take too long on a line.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class RegexPattern {
  public:
    RegexPattern();
    ~RegexPattern();
    RegexPattern(const RegexPattern&) = delete;
    RegexPattern& operator=(const RegexPattern&) = delete;

    // Compiles `pattern`; false with `error` naming what is wrong and where
    // ("missing closing parenthesis at position 4", positions from 1). The
    // same pattern and case choice again reuse the compiled one.
    bool Compile(std::u16string_view pattern, bool matchCase, std::u16string& error);
    bool Compiled() const { return Code != nullptr; }

    // The first match in `text` (`length` units) that starts at `from` or
    // later and is not empty: its start, or -1. `matchLength` gets its
    // length. The groups are kept for Expand.
    int Find(const char16_t* text, int length, int from, int& matchLength);
    // True after a Find that gave up at the match limit.
    bool LimitReached() const { return Limited; }

    // The replacement for the last match found in `text`: \0 to \9 stand
    // for the whole match and its groups (an unmatched group is empty) and
    // a doubled backslash for one; anything else is taken as it is.
    void Expand(std::u16string_view replacement, const char16_t* text, std::u16string& out) const;

    // Most steps one line's match may take before it is given up.
    static constexpr std::uint32_t kMatchLimit = 10'000'000;

  private:
    void Release();

    struct Parts;
    std::unique_ptr<Parts> P;
    void* Code = nullptr;  // pcre2_code_16
    std::u16string Source;
    bool Caseless = false;
    bool Limited = false;
};
