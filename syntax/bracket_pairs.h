#pragma once
// The bracket pairs the editor knows: ( ) [ ] { } and < >. Bracket matching
// in the view and the parsers' bracketed literals read them from here.

namespace bracket_pairs {

// The closing partner of an opening bracket; 0 when c opens none.
constexpr char16_t ClosingOf(char16_t c) {
    switch (c) {
        case u'(':
            return u')';
        case u'[':
            return u']';
        case u'{':
            return u'}';
        case u'<':
            return u'>';
        default:
            return 0;
    }
}

// The opening partner of a closing bracket; 0 when c closes none.
constexpr char16_t OpeningOf(char16_t c) {
    switch (c) {
        case u')':
            return u'(';
        case u']':
            return u'[';
        case u'}':
            return u'{';
        case u'>':
            return u'<';
        default:
            return 0;
    }
}

}  // namespace bracket_pairs
