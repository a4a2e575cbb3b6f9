#pragma once
// The demonstration window as the program `tessel` runs until the editor exists.

#include <memory>

#include "app/demo/demo_window.h"
#include "app/run.h"

namespace tessel {

class DemoProgram : public ProgramInstance {
public:
    // Null when the window cannot be made.
    static std::unique_ptr<DemoProgram> Start(const CommandLine& commandLine);
    ~DemoProgram() override;
    DemoWindow& Window() { return window_; }

private:
    explicit DemoProgram(const CommandLine& commandLine) : window_(commandLine.path) {}
    DemoWindow window_;
};

}  // namespace tessel
