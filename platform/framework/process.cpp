#include "platform/framework/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <thread>

extern char** environ;

namespace platform {

bool StartProgram(std::string_view program, std::string_view argument) {
    if (program.empty()) {
        return false;
    }
    std::string prog(program);
    std::string arg(argument);
    char* argv[] = {prog.data(), arg.data(), nullptr};
    // posix_spawn, not fork and exec: safe in a threaded program. The child
    // starts with nothing blocked and SIGPIPE at its default (this program
    // blocks the ending signals for its watching thread and ignores
    // SIGPIPE), so a logout or a kill ends it as any other program; it gets
    // a session of its own, as a program started from a desktop does.
    posix_spawnattr_t attr;
    if (posix_spawnattr_init(&attr) != 0) {
        return false;
    }
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    bool ok = posix_spawnattr_setsigmask(&attr, &none) == 0 &&
              posix_spawnattr_setsigdefault(&attr, &defaults) == 0 &&
              posix_spawnattr_setflags(
                  &attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID) == 0;
    pid_t child = -1;
    // A program that is missing or cannot run is reported here.
    ok = ok && posix_spawnp(&child, argv[0], nullptr, &attr, argv, environ) == 0;
    posix_spawnattr_destroy(&attr);
    if (!ok) {
        return false;
    }
    // Not waited for by the caller; reaped here so it is never a zombie.
    std::thread([child] {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace platform
