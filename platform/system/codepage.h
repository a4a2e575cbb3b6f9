#pragma once
// The "ANSI code page": the one conversion between file bytes and UTF-16 text.
// Conversions are counted: a zero byte or U+0000 is an ordinary unit.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

enum class CodePage {
    Utf8,         // lossless: an invalid byte b <-> U+DC80 + (b - 0x80)
    Windows1252,  // single byte; characters it lacks become '?'
};

// The active code page: TESSEL_CODEPAGE (utf-8 | 1252) if set, else the
// settings store's choice, else UTF-8. Read once, on first use.
CodePage ActiveCodePage();
void SetActiveCodePage(CodePage page);

// Bytes -> UTF-16. Writes at most `count` units to `out` (never more than the
// byte count) and returns how many were written.
std::size_t DecodeBytes(CodePage page, const char* bytes, std::size_t count, char16_t* out);
// UTF-16 -> bytes. Writes at most 3 * `count` bytes to `out`, returns how many.
std::size_t EncodeText(CodePage page, const char16_t* text, std::size_t count, char* out);

// Index of the first unit of `text` that `page` cannot store as it is (which
// EncodeText would write as '?'): a surrogate half that is not part of a pair
// and no escaped byte, or, for 1252, any character it lacks. `count` when
// every unit can be stored.
std::size_t FirstUnstorable(CodePage page, const char16_t* text, std::size_t count);

// Convenience forms on the active code page.
std::u16string BytesToText(std::string_view bytes);
std::string TextToBytes(std::u16string_view text);

// Plain UTF-8 <-> UTF-16 for host strings (file names, settings file, clipboard),
// independent of the active code page; lossless in the same way as CodePage::Utf8.
std::u16string FromUtf8(std::string_view utf8);
std::string ToUtf8(std::u16string_view text);

}  // namespace platform
