#pragma once
// UTF-8 <-> UTF-16 for the desktop's text (titles, clipboard, typed text).
// Not the editor's code page: that is a platform/system service.

#include <string>
#include <string_view>

namespace platform {

// Unpaired surrogates become U+FFFD.
std::string ToUtf8(std::u16string_view text);
// Bytes that are not UTF-8 become U+FFFD.
std::u16string FromUtf8(std::string_view text);

}  // namespace platform
