#pragma once
// A headless screen with one top-level window that owns the dialogs, and a
// way to run a dialog while script steps answer it.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend/headless/script.h"
#include "platform/backend/headless/session.h"
#include "platform/ui/controls/dialog.h"
#include "platform/ui/controls/message_box.h"
#include "platform/ui/window.h"
#include "resources/resources.h"

class DialogTest : public ::testing::Test {
  protected:
    DialogTest() {
        RegisterResources();
        EXPECT_TRUE(owner.Create(nullptr, {0, 0, 480, 640}, platform::WINDOW_VISIBLE, u"Tessel"));
        platform::SetApplicationMessageBox(&owner, u"Tessel");
        session.Settle();
    }
    ~DialogTest() override { owner.Destroy(); }

    // Runs the dialog modally while the steps of `script` answer it; returns
    // its result. `probe` runs once the dialog is up, before the first step.
    int RunDialog(platform::Dialog& dialog, std::string_view script,
                  std::function<void()> probe = {}) {
        std::vector<platform::headless::Step> steps;
        std::string error;
        EXPECT_TRUE(platform::headless::ParseScript(script, steps, error)) << error;
        int result = -1;
        session.App().PostCall([&] {
            if (probe)
                session.App().PostCall(probe);
            result = dialog.DoModal(&owner);
        });
        EXPECT_TRUE(session.Run(steps)) << Failures();
        return result;
    }
    std::string Failures() const {
        std::string all;
        for (const auto& f : session.Failures())
            all += f + "\n";
        return all;
    }

    platform::headless::Session session;
    platform::Window owner;
};
