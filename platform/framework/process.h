#pragma once
// Starting another program: one argument, no shell, not waited for.

#include <string_view>

namespace platform {

// Starts `program` (looked up on PATH when it has no '/') with `argument` as
// its one argument and lets it go at once; the child is never a zombie of
// ours. False when it could not be started; callers may ignore that.
[[nodiscard]] bool StartProgram(std::string_view program, std::string_view argument);

}  // namespace platform
