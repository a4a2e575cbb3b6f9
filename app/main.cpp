// tessel: the program. The application object starts on the backend the
// command line chooses and lives until the window system ends.

#include <iostream>
#include <string>
#include <vector>

#include "app/run.h"
#include "app/tessel_program.h"
#include "platform/system/host_files.h"
#include "platform/system/termination_signals.h"

namespace {

// The running program file's real path: the file-type associations name it.
std::string ProgramFile(const char* argv0) {
    std::string path = platform::ExecutablePath();
    if (!path.empty())
        return path;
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
