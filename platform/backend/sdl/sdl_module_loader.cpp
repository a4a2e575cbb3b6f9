/*
 * Finds the window module on disk, loads it and calls its one exported function to open a window.
 * Loading is tried once for the whole process, and its outcome, an entry or an error text, is kept
 * for later calls. Opening a window is tried anew on each call, through the kept entry.
 */
#include <dlfcn.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/backend/sdl/sdl_module.h"
#include "platform/system/host_files.h"

#ifndef TESSEL_MODULE_FROM_BIN
#define TESSEL_MODULE_FROM_BIN "../lib/tessel"
#endif

namespace platform::sdl {
namespace {

// Beside the program first (a build tree), then the installed library folder.
std::vector<std::string> ModulePlaces() {
    const std::string exe = ExecutablePath();
    const std::size_t slash = exe.rfind('/');
    if (slash == std::string::npos)
        return {};
    // The slash stays on the folder, so /opt/t/bin/tessel gives /opt/t/bin/tessel-sdl.so first
    // and, by default, /opt/t/bin/../lib/tessel/tessel-sdl.so second.
    const std::string folder = exe.substr(0, slash + 1);
    return {folder + kSdlModuleFile, folder + TESSEL_MODULE_FROM_BIN "/" + kSdlModuleFile};
}

// The module stays loaded to the end: the backend's code is in it.
SdlModuleEntry LoadEntry(std::string& error) {
    const std::vector<std::string> places = ModulePlaces();
    std::string looked;
    for (const std::string& place : places) {
        // Only an absent file moves the search on. One that exists but fails to load ends it, so
        // its own error is reported.
        if (::access(place.c_str(), F_OK) != 0) {
            looked += (looked.empty() ? "" : ", ") + place;
            continue;
        }
        void* module = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            const char* why = ::dlerror();
            error = "the window module " + place +
                    " cannot be loaded: " + (why ? why : "no reason given");
            return nullptr;
        }
        auto entry = reinterpret_cast<SdlModuleEntry>(::dlsym(module, kSdlModuleEntry));
        if (!entry) {
            error = "the window module " + place + " has no " + kSdlModuleEntry;
            return nullptr;
        }
        return entry;
    }
    error = std::string("the window module ") + kSdlModuleFile + " is missing" +
            (looked.empty() ? std::string(" (the program's own folder is unknown)")
                            : " (looked for " + looked + ")");
    return nullptr;
}

}  // namespace

SdlWindow OpenSdlBackend(const SdlOptions& options, std::string& error) {
    static std::mutex lock;
    static SdlModuleEntry entry = nullptr;
    static std::string loadError;
    {
        const std::lock_guard<std::mutex> hold(lock);
        // LoadEntry leaves a text with every failure, so a non-empty loadError means the load was
        // tried and is not repeated.
        if (!entry && loadError.empty())
            entry = LoadEntry(loadError);
    }
    SdlWindow window;
    if (!entry) {
        error = loadError;
        return window;
    }
    // The window takes over the pointer the module released; null leaves it without a backend,
    // with the reason in error.
    window.backend.reset(
        entry(options, error, window.zoom, window.usable, sizeof(SdlOptions), sizeof(SdlBackend)));
    return window;
}

}  // namespace platform::sdl
