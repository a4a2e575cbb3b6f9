#pragma once
// Dates and times written the way the user's locale (LC_TIME) writes them.

#include <cstdint>
#include <string>

namespace platform {

// `time` (seconds since 1970 UTC) in local time as the LC_TIME locale of the
// environment writes a short date and a time without seconds ("14.11.2023
// 22:13"). False when that locale is C or POSIX, or cannot be loaded: the
// caller then keeps its own form.
bool LocaleDateTimeText(std::int64_t time, std::u16string& out);

}  // namespace platform
