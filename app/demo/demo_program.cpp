/*
 * Creates the demonstration window over the whole screen and owns it for the life of the program
 * object.
 */
#include "app/demo/demo_program.h"

#include "platform/ui/application.h"

namespace tessel {

std::unique_ptr<DemoProgram> DemoProgram::Start(const CommandLine& commandLine) {
    std::unique_ptr<DemoProgram> p(new DemoProgram(commandLine));
    platform::Application& app = platform::Application::Current();
    platform::Size s = app.ScreenSize();
    if (!p->window_.Create(nullptr, {0, 0, s.width, s.height},
                           platform::WINDOW_VISIBLE | platform::WINDOW_VSCROLL |
                               platform::WINDOW_HSCROLL,
                           u"Tessel")) {
        return nullptr;
    }
    p->window_.SetFocus();
    return p;
}

// Destroyed here, while window_ is still a complete DemoWindow, so that its OnDestroy override
// runs.
DemoProgram::~DemoProgram() { window_.Destroy(); }

}  // namespace tessel
