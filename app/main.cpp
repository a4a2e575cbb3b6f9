// tessel: the program. The application object starts on the backend the
// command line chooses and lives until the window system ends.

#include <unistd.h>

#include <climits>
#include <iostream>
#include <string>
#include <vector>

#include "app/run.h"
#include "app/tessel_program.h"
#include "platform/system/termination_signals.h"

namespace {

// The running program file's real path: the file-type associations name it.
std::string ProgramFile(const char* argv0) {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n > 0)
        return std::string(buffer, static_cast<std::size_t>(n));
    return argv0 != nullptr ? std::string(argv0) : std::string();
}

}  // namespace

int main(int argc, char** argv) {
    // Before any thread starts, so that only the watching thread takes them.
    platform::WatchTerminationSignals();
    std::vector<std::string> args(argv + 1, argv + argc);
    const std::string programFile = ProgramFile(argc > 0 ? argv[0] : nullptr);
    return tessel::RunTessel(
        args,
        [&programFile](const tessel::CommandLine& cl) {
            return tessel::StartTessel(cl, programFile);
        },
        std::cout, std::cerr);
}
