// Loads arbitrary bytes as the settings store's file, as the program does at
// start. A file that loads as sound must stay sound through a write: the store
// reads back what it wrote.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "memory_bound.h"
#include "platform/system/settings.h"

namespace {

// Set once before the first input. Each run overwrites this same file, and the exit handler finds
// the folder to remove from it.
std::string g_path;

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    // An empty input passes, as zero bytes written equals its size. The close is checked too,
    // because buffered bytes may fail to reach the disk only then.
    if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string folder = (std::filesystem::temp_directory_path() / "tessel-fuzz-XXXXXX");
    if (::mkdtemp(folder.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    g_path = folder + "/registry.reg";
    // The handler captures nothing, as atexit takes a plain function pointer. The error code keeps
    // a failed removal from throwing during exit.
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(std::filesystem::path(g_path).parent_path(), ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    WriteFile(g_path, data, size);
    constexpr auto kUser = platform::SettingsRoot::CurrentUser;
    MemoryBound bound(size);
    platform::SettingsStore store(g_path);
    bound.Check("the settings store");
    // An input the store set aside owes no round trip; its copy is deleted so that runs don't pile
    // up files.
    if (!store.SetAsidePath().empty()) {
        std::remove(store.SetAsidePath().c_str());
        return 0;
    }
    if (!store.WriteNumber(kUser, u"fuzz\\written", u"N", 7))
        std::abort();
    // The first store is still alive here, so the number must have reached the file without
    // waiting for its destructor.
    platform::SettingsStore again(g_path);
    std::uint32_t n = 0;
    if (!again.SetAsidePath().empty() || !again.ReadNumber(kUser, u"fuzz\\written", u"N", n) ||
        n != 7) {
        std::fprintf(stderr, "the store did not read back what it wrote\n");
        std::abort();
    }
    return 0;
}
