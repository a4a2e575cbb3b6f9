#pragma once
// Every signal that would end the program from outside (SIGTERM and SIGHUP of
// a logout or a closed terminal, Ctrl+C's SIGINT, SIGQUIT, SIGUSR1/2, SIGALRM,
// the real-time signals, ...) is taken by a thread of their own, so the
// program can keep the user's unsaved work before it ends instead of dying
// wherever it stood. SIGPIPE is ignored: a write to a closed pipe fails.

#include <functional>

namespace platform {

// Blocks the signals in the calling thread (threads started afterwards
// inherit that) and starts the thread that waits for them. Called first thing
// in main. Until a handler is set, a signal ends the program as before.
void WatchTerminationSignals();

// Runs on the watching thread with the signal's number; the program then ends
// at once with status 128 + the signal's number. Empty: no handler. Setting
// another (or none) while the handler runs waits until it is done.
void SetTerminationHandler(std::function<void(int signal)> handler);

}  // namespace platform
