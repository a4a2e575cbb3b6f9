#pragma once
// SIGTERM and SIGHUP (a logout, a closed terminal, a service manager) are
// taken by a thread of their own, so the program can keep the user's unsaved
// work before it ends instead of dying wherever it stood.

#include <functional>

namespace platform {

// Blocks the two signals in the calling thread (threads started afterwards
// inherit that) and starts the thread that waits for them. Called first thing
// in main. Until a handler is set, a signal ends the program as before.
void WatchTerminationSignals();

// Runs on the watching thread with the signal's number; the program then ends
// at once with status 128 + the signal's number. Empty: no handler. Setting
// another (or none) while the handler runs waits until it is done.
void SetTerminationHandler(std::function<void(int signal)> handler);

}  // namespace platform
