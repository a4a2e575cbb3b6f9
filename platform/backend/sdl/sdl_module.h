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

// The entry's type. The sizes let the module refuse a program built from
// other sources than itself, whose objects it would misread.
using SdlModuleEntry = SdlBackend* (*)(const SdlOptions& options, std::string& error,
                                       std::size_t optionsSize, std::size_t backendSize);

// Loads the module (once) and opens the window; null with a reason when the
// module cannot be loaded or no window can be opened.
std::unique_ptr<SdlBackend> OpenSdlBackend(const SdlOptions& options, std::string& error);

}  // namespace platform::sdl
