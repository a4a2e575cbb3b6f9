#pragma once
// A headless session with a main window, and a way to run code that opens a
// modal dialog while script steps answer it.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/backend/headless/script.h"
#include "platform/backend/headless/session.h"
#include "platform/ui/controls/message_box.h"
#include "platform/ui/window.h"

namespace controls_test {

inline std::vector<platform::headless::Step> Steps(std::string_view text) {
    std::vector<platform::headless::Step> steps;
    std::string error;
    EXPECT_TRUE(platform::headless::ParseScript(text, steps, error)) << error;
    return steps;
}

struct Harness {
    platform::headless::Session session{{480, 640}};
    platform::Window main;

    Harness() {
        EXPECT_TRUE(main.Create(nullptr, {0, 0, 480, 640},
                                platform::WINDOW_VISIBLE | platform::WINDOW_BACKGROUND, u"Main"));
        platform::SetApplicationMessageBox(&main, u"tessel");
        platform::InstallDialogAutomation();
    }

    // Runs `action` from the message loop while `script` is fed to it.
    bool Run(std::function<void()> action, std::string_view script) {
        return session.RunWhile(std::move(action), script);
    }
    std::string Failures() const { return session.FailureText(); }
};

}  // namespace controls_test
