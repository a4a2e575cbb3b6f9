/*
 * Looks a word up in a fixed list without regard to case and can rewrite it to the list's
 * spelling. The lookup is a linear scan that returns a pointer to the matching entry, so a caller
 * can tell both that the word is known and how it should be written. The yes-or-no test is built
 * on that lookup and changes the caller's buffer when the spelling differs. Nothing is allocated
 * and the table is constant, so a returned pointer stays valid while the program runs.
 */
#include "syntax/basic_keywords.h"

#include <algorithm>

#include "platform/system/charclass.h"

// clang-format off
const std::u16string_view kBasicKeywords[] = {
    u"As",              u"ByRef",           u"ByVal",           u"Dim",             u"If",
    u"Else",            u"End",             u"For",             u"Function",        u"Next",
    u"New",             u"Protected",       u"Private",         u"Public",          u"Sub",
    u"Then",            u"Abs",             u"And",             u"AppActivate",     u"Asc",
    u"Atn",             u"Beep",            u"Begin",           u"Call",            u"CDbl",
    u"ChDir",           u"ChDrive",         u"CheckBox",        u"Chr",             u"CInt",
    u"Class",           u"CLng",            u"Close",           u"Const",           u"Cos",
    u"CreateObject",    u"CSng",            u"CStr",            u"CVar",            u"CurDir",
    u"Date",            u"Declare",         u"Dialog",          u"Dir",             u"DlgEnable",
    u"DlgText",         u"DlgVisible",      u"Do",              u"Double",          u"Loop",
    u"EOF",             u"Erase",           u"Exit",            u"Exp",             u"False",
    u"Fix",             u"For",             u"Friend",          u"To",              u"Step",
    u"Next",            u"Format",          u"Friend",          u"GetObject",       u"Global",
    u"GoSub",           u"Return",          u"GoTo",            u"Hex",             u"Hour",
    u"Imports",         u"Inherits",        u"Input",           u"InputBox",        u"InStr",
    u"Int",             u"Is",              u"IsDate",          u"IsEmpty",         u"IsNull",
    u"IsNumeric",       u"Kill",            u"LBound",          u"LCase",           u"LCase$",
    u"Left",            u"Left$",           u"Len",             u"Let",             u"Line",
    u"Input#",          u"Log",             u"Long",            u"Me",              u"Mid",
    u"Minute",          u"MkDir",           u"Month",           u"MsgBox",          u"MyBase",
    u"New",             u"Nothing",         u"Now",             u"Oct",             u"On",
    u"Or",              u"Overloads",       u"Overrides",       u"Error",           u"Open",
    u"Option",          u"Base",            u"Print",           u"Rem",             u"Right",
    u"RmDir",           u"Rnd",             u"Second",          u"Seek",            u"Seek",
    u"Select Case",     u"SendKeys",        u"Set",             u"Shell",           u"Sin",
    u"Space",           u"Sqr",             u"Static",          u"Stop",            u"Str",
    u"StrComp",         u"String",          u"StringFunction",  u"Tan",             u"Time",
    u"TimeSerial",      u"TimeValue",       u"Trim",            u"True",            u"LTrim",
    u"RTrim",           u"Type",            u"UBound",          u"UCase",           u"Val",
    u"VarType",         u"While",           u"Wend",            u"With",            u"WithEvents",
    u"Write",           u"Year",
};
// clang-format on
const int kBasicKeywordCount = static_cast<int>(std::size(kBasicKeywords));
// Pins the table's size: adding or removing an entry stops the build until this number is changed
// too.
static_assert(std::size(kBasicKeywords) == 152);

// The whole text must equal an entry, so u"Select Case" is found only when the caller passes both
// words with the single space between them. Where an entry is repeated, as u"Seek" is, the pointer
// leads to the earlier one.
const std::u16string_view* FindBasicKeyword(const char16_t* text, int length) {
    // Must come before the view is built, because a negative length cast to size_t would become a
    // huge one.
    if (text == nullptr || length <= 0)
        return nullptr;
    const std::u16string_view word(text, static_cast<size_t>(length));
    for (const std::u16string_view& entry : kBasicKeywords) {
        // Comparing sizes first skips most entries cheaply, and it guarantees the equal length
        // that callers rely on when they copy an entry over the text.
        if (entry.size() == word.size() && platform::EqualNoCase(entry, word))
            return &entry;
    }
    return nullptr;
}

// The buffer needs to be writable but not terminated: msgbox with length 6 becomes MsgBox, and
// nothing past the sixth character is touched.
bool IsBasicKeyword(char16_t* text, int length) {
    const std::u16string_view* entry = FindBasicKeyword(text, length);
    if (entry == nullptr)
        return false;
    // The exact comparison avoids writing to a word that is already spelled as in the table.
    if (!std::equal(entry->begin(), entry->end(), text))
        std::copy(entry->begin(), entry->end(), text);
    return true;
}
