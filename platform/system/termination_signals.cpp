#include "platform/system/termination_signals.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {
namespace {

struct WatchState {
    std::mutex mutex;
    std::condition_variable idle;
    std::shared_ptr<const std::function<void(int)>> handler;
    bool running = false;
};

// The watching thread waits in sigwait until the process ends, after main
// has returned too: what it uses is never destroyed (a union member has no
// destructor run), so a signal during static destruction meets live state.
WatchState& State() {
    union Holder {
        WatchState state;
        Holder() : state() {}
        ~Holder() {}
    };
    static Holder holder;
    return holder.state;
}

// Every signal whose default action ends the program and that comes from
// outside (the faults of a thread itself, SIGSEGV and the like, cannot be
// waited for). SIGPIPE is not here: it is ignored, a write to a closed pipe
// is an error result.
sigset_t TerminationSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                  SIGXCPU, SIGIO, SIGPWR, SIGSTKFLT})
        sigaddset(&set, s);
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s)
        sigaddset(&set, s);
    return set;
}

}  // namespace

void WatchTerminationSignals() {
    State();  // made before the thread starts
    ::signal(SIGPIPE, SIG_IGN);
    const sigset_t set = TerminationSet();
    if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0)
        return;  // the signals keep their default action
    std::thread([set] {
        int signal = 0;
        while (sigwait(&set, &signal) != 0) {
        }
        WatchState& state = State();
        std::shared_ptr<const std::function<void(int)>> handler;
        {
            // Not held while the handler runs: it may wait for other threads,
            // and one of them may be setting the handler.
            std::lock_guard<std::mutex> lock(state.mutex);
            handler = state.handler;
            state.running = handler != nullptr;
        }
        if (handler)
            (*handler)(signal);
        ::_exit(128 + signal);
    }).detach();
}

void SetTerminationHandler(std::function<void(int signal)> handler) {
    WatchState& state = State();
    std::unique_lock<std::mutex> lock(state.mutex);
    // What a running handler uses may be destroyed once this returns: wait
    // for it to end the program (the wait gives the lock up meanwhile).
    state.idle.wait(lock, [&state] { return !state.running; });
    state.handler =
        handler ? std::make_shared<const std::function<void(int)>>(std::move(handler)) : nullptr;
}

}  // namespace platform
