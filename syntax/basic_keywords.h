#pragma once
// Basic keywords: matched without regard to case and corrected in place to
// their canonical capitalisation.

#include <string_view>

// The Basic keyword table, in search order (152 entries, some repeated or
// unmatchable, kept as they are so that the first match decides).
extern const std::u16string_view kBasicKeywords[];
extern const int kBasicKeywordCount;

// The first table entry equal to the text without regard to case, or null.
const std::u16string_view* FindBasicKeyword(const char16_t* text, int length);

// True when the text is a Basic keyword; a match in another case is
// overwritten with the keyword's own capitalisation (same length).
bool IsBasicKeyword(char16_t* text, int length);
