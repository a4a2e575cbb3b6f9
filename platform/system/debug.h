#pragma once
// The debug output channel: one line to stderr when TESSEL_DEBUG is set,
// nothing otherwise.

#include <string_view>

namespace platform {

bool DebugEnabled();
void DebugOutput(std::string_view line);
void DebugOutput(std::u16string_view line);

}  // namespace platform
