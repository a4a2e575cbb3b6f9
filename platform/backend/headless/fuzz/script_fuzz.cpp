// Parses arbitrary bytes as a `tessel --script` file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend/headless/script.h"
#include "platform/system/fuzz/memory_bound.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    MemoryBound bound(size);
    std::vector<platform::headless::Step> steps;
    std::string error;
    // Refused or taken, the parse must end in bounds with its steps within the memory bound.
    (void)platform::headless::ParseScript(text, steps, error);
    bound.Check("the script's steps");
    return 0;
}
