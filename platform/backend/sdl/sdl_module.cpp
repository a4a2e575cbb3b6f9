// The window module's one export: the program calls it through dlsym.

#include "platform/backend/sdl/sdl_module.h"

#include <type_traits>

extern "C" __attribute__((visibility("default"))) platform::Backend* TesselOpenSdlBackend(
    const platform::sdl::SdlOptions& options, std::string& error, int& zoom, platform::Size& usable,
    std::size_t optionsSize, std::size_t backendSize) {
    using platform::sdl::SdlBackend;
    if (optionsSize != sizeof(platform::sdl::SdlOptions) || backendSize != sizeof(SdlBackend)) {
        error = "the window module was built from other sources than the program";
        return nullptr;
    }
    std::unique_ptr<SdlBackend> backend = SdlBackend::Create(options, error);
    if (!backend)
        return nullptr;
    zoom = backend->Zoom();
    usable = backend->UsableArea();
    return backend.release();
}

// The entry's type is the one the program calls.
static_assert(std::is_same_v<decltype(&TesselOpenSdlBackend), platform::sdl::SdlModuleEntry>);
