/*
 * Keeps one compiled PCRE2 pattern together with the memory its matches need. Compile must succeed
 * before Find can match; Find leaves the group offsets in the match data, and Expand reads them
 * there to fill in a replacement. The next Find overwrites them, so Expand has to follow the Find
 * it belongs to, with the same text.
 */
#include "view/regex_pattern.h"

// Must stand before the include: it makes the generic pcre2_ names mean the 16-bit library.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <algorithm>

static_assert(sizeof(PCRE2_UCHAR) == sizeof(char16_t));

struct RegexPattern::Parts {
    pcre2_match_context* Context = nullptr;
    pcre2_jit_stack* Stack = nullptr;
    pcre2_match_data* Data = nullptr;
    int Groups = 0;  // pairs set by the last match

    Parts() {
        Context = pcre2_match_context_create(nullptr);
        pcre2_set_match_limit(Context, kMatchLimit);
        pcre2_set_depth_limit(Context, 100'000);
        pcre2_set_heap_limit(Context, 64 * 1024);  // KiB
        // Compiled matchers run on this stack, which grows from 32 KiB to at most 4 MiB; without
        // it they use PCRE2's small default one.
        Stack = pcre2_jit_stack_create(32 * 1024, 4 * 1024 * 1024, nullptr);
        if (Stack != nullptr)
            pcre2_jit_stack_assign(Context, nullptr, Stack);
    }
    ~Parts() {
        pcre2_match_data_free(Data);
        pcre2_jit_stack_free(Stack);
        pcre2_match_context_free(Context);
    }
};

RegexPattern::RegexPattern() : P(std::make_unique<Parts>()) {}

// Defined here, where Parts is complete, because the unique_ptr has to delete it.
RegexPattern::~RegexPattern() {
    Release();
}

void RegexPattern::Release() {
    pcre2_code_free(static_cast<pcre2_code*>(Code));
    Code = nullptr;
    pcre2_match_data_free(P->Data);
    P->Data = nullptr;
    P->Groups = 0;
}

bool RegexPattern::Compile(std::u16string_view pattern, bool matchCase, std::u16string& error) {
    if (Code != nullptr && Source == pattern && Caseless == !matchCase)
        return true;
    // The old pattern goes first, so after a failed compile Code is null and Find returns -1.
    Release();
    // Lines may hold unpaired surrogates: they match nothing but never make
    // the match fail. Character classes follow Unicode, as the word rule does.
    std::uint32_t options = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
    if (!matchCase)
        options |= PCRE2_CASELESS;
    int code = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* compiled = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()),
                                         pattern.size(), options, &code, &offset, nullptr);
    if (compiled == nullptr) {
        PCRE2_UCHAR text[256] = {};
        const int n = pcre2_get_error_message(code, text, std::size(text));
        error.assign(reinterpret_cast<const char16_t*>(text),
                     n > 0 ? static_cast<std::size_t>(n) : 0);
        // PCRE2 counts the offset from 0, so 1 is added; an offset of 11 is written as 12, the
        // last digit first with the next put before it.
        error += u" at position " + [](std::size_t v) {
            std::u16string digits;
            do {
                digits.insert(digits.begin(), static_cast<char16_t>(u'0' + v % 10));
                v /= 10;
            } while (v > 0);
            return digits;
        }(offset + 1);
        return false;
    }
    // The compiled matcher where the machine has one; the interpreter else.
    pcre2_jit_compile(compiled, PCRE2_JIT_COMPLETE);
    Code = compiled;
    // Sized for the groups of this pattern, so it is made anew with each one.
    P->Data = pcre2_match_data_create_from_pattern(compiled, nullptr);
    Source.assign(pattern);
    Caseless = !matchCase;
    return true;
}

int RegexPattern::Find(const char16_t* text, int length, int from, int& matchLength) {
    Limited = false;
    P->Groups = 0;
    if (Code == nullptr || from < 0 || from > length)
        return -1;
    // The whole line goes in with `from` as the starting offset, so a lookbehind or ^ still takes
    // account of the text before it.
    const int rc = pcre2_match(static_cast<pcre2_code*>(Code), reinterpret_cast<PCRE2_SPTR>(text),
                               static_cast<PCRE2_SIZE>(length), static_cast<PCRE2_SIZE>(from),
                               PCRE2_NOTEMPTY, P->Data, P->Context);
    // Every failure leaves matchLength untouched and Groups at 0; only a spent limit sets Limited.
    if (rc < 0) {
        Limited = rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT ||
                  rc == PCRE2_ERROR_HEAPLIMIT || rc == PCRE2_ERROR_JIT_STACKLIMIT;
        return -1;
    }
    const PCRE2_SIZE* v = pcre2_get_ovector_pointer(P->Data);
    // A positive rc is one more than the highest group set. For (a)|(b), matching "b" gives 3 with
    // group 1 unset, while matching "a" gives 2, so \2 lies outside Groups and Expand adds nothing
    // for it.
    P->Groups = rc == 0 ? static_cast<int>(pcre2_get_ovector_count(P->Data)) : rc;
    matchLength = static_cast<int>(v[1] - v[0]);
    return static_cast<int>(v[0]);
}

void RegexPattern::Expand(std::u16string_view replacement, const char16_t* text,
                          std::u16string& out) const {
    out.clear();
    const PCRE2_SIZE* v = P->Data != nullptr ? pcre2_get_ovector_pointer(P->Data) : nullptr;
    for (std::size_t i = 0; i < replacement.size(); ++i) {
        const char16_t c = replacement[i];
        // A backslash at the very end has nothing to escape and is kept.
        if (c != u'\\' || i + 1 == replacement.size()) {
            out += c;
            continue;
        }
        const char16_t next = replacement[++i];
        if (next >= u'0' && next <= u'9') {
            // Just one digit is read: \12 is group 1 followed by a plain 2.
            const int group = next - u'0';
            if (v != nullptr && group < P->Groups && v[2 * group] != PCRE2_UNSET)
                out.append(text + v[2 * group], text + v[2 * group + 1]);
        } else if (next == u'\\') {
            out += u'\\';
        } else {
            out += c;
            out += next;
        }
    }
}
