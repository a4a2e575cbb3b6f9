// Loads arbitrary bytes as the settings store's file, as the program does at
// start. A file that loads as sound must stay sound through a write: the store
// reads back what it wrote.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/system/fuzz/memory_bound.h"
#include "platform/system/fuzz/scratch_file.h"
#include "platform/system/settings.h"

namespace {

std::string g_path;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_path = MakeScratchFile("registry.reg");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    WriteFile(g_path, std::string_view(reinterpret_cast<const char*>(data), size));
    constexpr auto kUser = platform::SettingsRoot::CurrentUser;
    MemoryBound bound(size);
    platform::SettingsStore store(g_path);
    bound.Check("the settings store");
    if (!store.SetAsidePath().empty()) {
        std::remove(store.SetAsidePath().c_str());
        return 0;
    }
    if (!store.WriteNumber(kUser, u"fuzz\\written", u"N", 7))
        std::abort();
    platform::SettingsStore again(g_path);
    std::uint32_t n = 0;
    if (!again.SetAsidePath().empty() || !again.ReadNumber(kUser, u"fuzz\\written", u"N", n) ||
        n != 7) {
        std::fprintf(stderr, "the store did not read back what it wrote\n");
        std::abort();
    }
    return 0;
}
