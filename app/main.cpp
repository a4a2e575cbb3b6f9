// tessel: the program. The application object starts on the backend the
// command line chooses and lives until the window system ends.

#include <unistd.h>

#include <climits>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/run.h"
#include "app/tessel_app.h"
#include "platform/system/codepage.h"
#include "platform/system/devicepath.h"

namespace {

class TesselProgram : public tessel::ProgramInstance {
  public:
    CTesselApp app;
};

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
    std::vector<std::string> args(argv + 1, argv + argc);
    const std::string programFile = ProgramFile(argc > 0 ? argv[0] : nullptr);
    return tessel::RunTessel(
        args,
        [&programFile](const tessel::CommandLine& cl) -> std::unique_ptr<tessel::ProgramInstance> {
            auto program = std::make_unique<TesselProgram>();
            program->app.SetProgramPath(programFile);
            program->app.SetCommandLine(cl.path.empty() ? std::u16string()
                                                        : platform::HostToDevice(cl.path));
            if (!program->app.Start())
                return nullptr;
            return program;
        },
        std::cout, std::cerr);
}
