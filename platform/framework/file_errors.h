#pragma once
// The framework's texts for a file that could not be opened, read or written,
// by the device's error number, with the path in place of %1.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace platform {

std::u16string FileErrorText(std::uint32_t deviceError, std::u16string_view path);

// Replaces %1, %2, ... in `format` by the arguments in order.
std::u16string FormatMessageText(std::u16string_view format,
                                 std::initializer_list<std::u16string_view> args);

}  // namespace platform
