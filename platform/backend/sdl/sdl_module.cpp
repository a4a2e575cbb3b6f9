// The window module's one export: the program calls it through dlsym.

#include "platform/backend/sdl/sdl_module.h"

#include <type_traits>

extern "C" __attribute__((visibility("default"))) platform::sdl::SdlBackend* TesselOpenSdlBackend(
    const platform::sdl::SdlOptions& options, std::string& error, std::size_t optionsSize,
    std::size_t backendSize) {
    if (optionsSize != sizeof(platform::sdl::SdlOptions) ||
        backendSize != sizeof(platform::sdl::SdlBackend)) {
        error = "the window module was built from other sources than the program";
        return nullptr;
    }
    return platform::sdl::SdlBackend::Create(options, error).release();
}

// The entry's type is the one the program calls.
static_assert(std::is_same_v<decltype(&TesselOpenSdlBackend), platform::sdl::SdlModuleEntry>);
