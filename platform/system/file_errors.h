#pragma once
// Texts for a file that could not be opened, read or written, by the
// device's error number.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace platform {

// The framework's standard text, with the device path as the host writes it in place of %1.
std::u16string FileErrorText(std::uint32_t deviceError, std::u16string_view path);

// What happened, in a sentence of its own ("The disk is full."); a number
// without a known meaning gives "Error N".
std::u16string ErrorText(std::uint32_t deviceError);

// Replaces %1, %2, ... in `format` by the arguments in order.
std::u16string FormatMessageText(std::u16string_view format,
                                 std::initializer_list<std::u16string_view> args);

}  // namespace platform
