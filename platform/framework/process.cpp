#include "platform/framework/process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace platform {

bool StartProgram(std::string_view program, std::string_view argument) {
    if (program.empty()) {
        return false;
    }
    // Everything the children use is made before fork: they only call
    // async-signal-safe functions.
    std::string prog(program);
    std::string arg(argument);
    char* argv[] = {prog.data(), arg.data(), nullptr};
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        return false;
    }
    const pid_t middle = fork();
    if (middle < 0) {
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (middle == 0) {
        // The middle child starts the program and ends, so the program is
        // adopted by init and reaped there.
        close(report[0]);
        setsid();
        const pid_t child = fork();
        if (child == 0) {
            execvp(argv[0], argv);
            const int err = errno;
            (void)!write(report[1], &err, sizeof err);
            _exit(127);
        }
        const int err = child < 0 ? errno : 0;
        if (child < 0) {
            (void)!write(report[1], &err, sizeof err);
        }
        _exit(0);
    }
    close(report[1]);
    int status = 0;
    while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    // The pipe closes on a successful exec; a failed one sends its errno.
    int err = 0;
    ssize_t got;
    do {
        got = read(report[0], &err, sizeof err);
    } while (got < 0 && errno == EINTR);
    close(report[0]);
    return got == 0;
}

}  // namespace platform
