#pragma once
// The SDL backend lives in a module of its own, loaded only when a real
// window is asked for: SDL and the desktop libraries it brings (sound, X11,
// Wayland, D-Bus, ...) are then never mapped by a headless run. The module
// is found beside the program (a build tree) or in the program's library
// folder (an installed program).

#include <cstddef>
#include <memory>
#include <string>

#include "platform/backend/sdl/sdl_backend.h"

namespace platform::sdl {

// The module's file name and the one function it exports.
inline constexpr const char* kSdlModuleFile = "tessel-sdl.so";
inline constexpr const char* kSdlModuleEntry = "TesselOpenSdlBackend";

// The window's backend with what its opener reports of it. Only the module
// knows the backend's class; the program holds it as a `Backend`.
struct SdlWindow {
    std::unique_ptr<Backend> backend;  // null when no window could be opened
    int zoom = 1;
    Size usable;  // the screen's usable area in screen pixels (empty when unknown)
};

// The entry's type. The sizes let the module refuse a program built from
// other sources than itself, whose objects it would misread.
using SdlModuleEntry = Backend* (*)(const SdlOptions& options, std::string& error, int& zoom,
                                    Size& usable, std::size_t optionsSize, std::size_t backendSize);

// Loads the module (once) and opens the window; no backend, with a reason,
// when the module cannot be loaded or no window can be opened.
SdlWindow OpenSdlBackend(const SdlOptions& options, std::string& error);

}  // namespace platform::sdl
