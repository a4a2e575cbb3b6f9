#include "platform/system/settings.h"

#include <cstdlib>

#include "platform/system/codepage.h"

namespace platform {

std::string ProfileFolder() {
    const char* v = std::getenv("TESSEL_PROFILE");
    if (v && *v) return v;
    v = std::getenv("XDG_CONFIG_HOME");
    if (v && *v) return std::string(v) + "/tessel";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "") + "/.config/tessel";
}

// The settings store is not wired in yet; the environment alone chooses.
bool StoredCodePage(CodePage&) { return false; }

}  // namespace platform
