#include "platform/system/termination_signals.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <mutex>
#include <thread>

namespace platform {
namespace {

std::mutex& HandlerMutex() {
    static std::mutex mutex;
    return mutex;
}

std::function<void(int)>& Handler() {
    static std::function<void(int)> handler;
    return handler;
}

sigset_t TerminationSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

}  // namespace

void WatchTerminationSignals() {
    const sigset_t set = TerminationSet();
    if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0)
        return;  // the signals keep their default action
    std::thread([set] {
        int signal = 0;
        while (sigwait(&set, &signal) != 0) {
        }
        // Run under the lock: clearing the handler (at exit, before what it
        // uses is destroyed) waits until a running one is done.
        std::lock_guard<std::mutex> lock(HandlerMutex());
        if (Handler())
            Handler()(signal);
        ::_exit(128 + signal);
    }).detach();
}

void SetTerminationHandler(std::function<void(int signal)> handler) {
    std::lock_guard<std::mutex> lock(HandlerMutex());
    Handler() = std::move(handler);
}

}  // namespace platform
