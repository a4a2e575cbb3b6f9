#include "platform/system/debug.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/system/codepage.h"

namespace platform {

bool DebugEnabled() {
    const char* v = std::getenv("TESSEL_DEBUG");
    return v != nullptr && *v != '\0';
}

void DebugOutput(std::string_view line) {
    if (!DebugEnabled())
        return;
    std::string text(line);
    if (text.empty() || text.back() != '\n')
        text += '\n';
    // One write per line, so lines from several sources do not interleave.
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

void DebugOutput(std::u16string_view line) {
    if (!DebugEnabled())
        return;
    DebugOutput(std::string_view(ToUtf8(line)));
}

}  // namespace platform
