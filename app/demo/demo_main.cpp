// tessel-demo: the demonstration window on the real backends; the SDL test under
// Xvfb drives it. Not part of the shipped program.

#include <iostream>
#include <string>
#include <vector>

#include "app/demo/demo_program.h"
#include "app/run.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return tessel::RunTessel(
        args, [](const tessel::CommandLine& cl) -> std::unique_ptr<tessel::ProgramInstance> {
            return tessel::DemoProgram::Start(cl);
        },
        std::cout, std::cerr);
}
