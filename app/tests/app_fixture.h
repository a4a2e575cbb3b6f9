#pragma once
// The whole application on the headless backend, with a profile and a
// folder of files of its own for each test.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "app/sample_doc.h"
#include "app/sample_view.h"
#include "app/tessel_app.h"
#include "platform/backend/headless/script.h"
#include "platform/backend/headless/session.h"
#include "platform/framework/save_prompt.h"
#include "platform/system/codepage.h"
#include "platform/system/devicepath.h"
#include "platform/system/settings.h"

// Every fixture of one test shares its folder (a later fixture is the program's next start), so
// the folder lives as long as the test: it goes when the test ends, and whatever an earlier
// program with the same pid left under its name goes before the test takes it.
// The test program's own process, taken at start-up before any test forks.
inline const pid_t kTestProcess = ::getpid();

class TestFolders : public testing::EmptyTestEventListener {
  public:
    // Makes `folder` for the running test, unless an earlier fixture of this test made it;
    // true when this call made it.
    static bool Claim(const std::string& folder) {
        static TestFolders* const folders = [] {
            auto* listener = new TestFolders;  // the listener list owns it
            testing::UnitTest::GetInstance()->listeners().Append(listener);
            return listener;
        }();
        if (folders->current_ == folder)
            return false;
        const std::error_code ec = Remove(folder);
        EXPECT_FALSE(ec) << folder << ": " << ec.message();
        EXPECT_EQ(::mkdir(folder.c_str(), 0777), 0) << folder;
        folders->current_ = folder;
        folders->made_.push_back(folder);
        return true;
    }
    // A test run as another user makes its fixture in a forked child, which ends without a
    // test end of its own: the folder goes with the fixture that made it there.
    static void Leave(const std::string& folder, bool made) {
        if (made && ::getpid() != kTestProcess)
            Report(Remove(folder), folder);
    }

    void OnTestEnd(const testing::TestInfo&) override {
        Report(Remove(current_), current_);
        current_.clear();
    }
    // The settings store keeps the path of the profile it was first opened in and makes it
    // again when it writes.
    void OnTestProgramEnd(const testing::UnitTest&) override {
        for (const std::string& folder : made_)
            Report(Remove(folder), folder);
    }

  private:
    static std::error_code Remove(const std::string& folder) {
        std::error_code ec;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ec);
        return ec;
    }
    // A test's result is settled by now: a folder that stays is said, not failed.
    static void Report(const std::error_code& ec, const std::string& folder) {
        if (ec)
            std::cerr << "test folder " << folder << " left: " << ec.message() << "\n";
    }

    std::string current_;
    std::vector<std::string> made_;
};

// Declared first in the fixture, so it goes last, after the program that wrote in the folder.
struct TestFolderHold {
    std::string folder;
    bool made = false;
    ~TestFolderHold() { TestFolders::Leave(folder, made); }
};

struct AppFixture {
    TestFolderHold folderHold;
    std::string folder;
    std::string profile;
    platform::headless::Session session;
    CTesselApp app;
    std::vector<std::u16string> messages;

    // `nextStart`: the settings an earlier fixture of the same test left stay,
    // as they do for the next start of the program.
    explicit AppFixture(bool nextStart = false) {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string temp = testing::TempDir();  // "/tmp/": messages write the path once normalised
        while (temp.size() > 1 && temp.back() == '/')
            temp.pop_back();
        folder = temp + "/tessel-app-" + std::to_string(getpid()) + "-" + info->test_suite_name() +
                 "-" + info->name();
        folderHold.folder = folder;
        folderHold.made = TestFolders::Claim(folder);
        chmod(folder.c_str(), 0777);
        // A profile of its own: tests run side by side and look for each other.
        profile = folder + "/profile";
        mkdir(profile.c_str(), 0777);
        setenv("TESSEL_PROFILE", profile.c_str(), 1);
        // \My Documents is this folder, where the file dialog starts.
        setenv("TESSEL_DOCUMENTS", folder.c_str(), 1);
        // One settings store serves the whole test program: forget what an
        // earlier test left in it.
        platform::SettingsStore& store = platform::SettingsStore::Instance();
        const std::u16string key = u"software\\Brannock Tessel\\tessel";
        if (!nextStart) {
            store.DeleteValue(platform::SettingsRoot::CurrentUser, key + u"\\Options", u"FontSize");
            for (const char16_t* entry :
                 {u"LineNumbers", u"HighlightLine", u"AutoIndent", u"MatchBrackets"})
                store.DeleteValue(platform::SettingsRoot::CurrentUser, key + u"\\Desktop Options",
                                  entry);
            for (const char16_t* entry : {u"File1", u"File2", u"File3"})
                store.DeleteValue(platform::SettingsRoot::CurrentUser, key + u"\\Recent File List",
                                  entry);
            for (const char16_t* entry : {u"MatchCase", u"WholeWord", u"FindWhat", u"ReplaceWith"})
                store.DeleteValue(platform::SettingsRoot::CurrentUser, key + u"\\Editor\\Replace",
                                  entry);
            // The search's own section: the regular-expression choice and the history.
            const std::u16string search = key + u"\\Editor\\Search";
            store.DeleteValue(platform::SettingsRoot::CurrentUser, search, u"Regex");
            for (int i = 1; i <= 10; ++i) {
                const std::u16string n = platform::FromUtf8(std::to_string(i));
                store.DeleteValue(platform::SettingsRoot::CurrentUser, search, u"Find" + n);
                store.DeleteValue(platform::SettingsRoot::CurrentUser, search, u"Replace" + n);
            }
        }
        app.SetProgramPath("/opt/tessel/bin/tessel");
        platform::SetSaveNameDialog(nullptr);
        session.App().GetAutomation().messageObservers.push_back(
            [this](std::u16string_view text) { messages.emplace_back(text); });
    }

    // Starts the program with a command line (a device path); `steps` answer
    // what start-up shows.
    bool Start(std::u16string_view commandLine = u"", std::string_view steps = "") {
        app.SetCommandLine(commandLine);
        if (!steps.empty())
            session.Queue(Steps(steps));
        return app.Start();
    }

    std::string Host(const std::string& name) const { return folder + "/" + name; }
    std::u16string Device(const std::string& name) const {
        return platform::HostToDevice(Host(name));
    }
    std::u16string MakeFile(const std::string& name, const std::string& bytes) {
        std::ofstream(Host(name), std::ios::binary) << bytes;
        return Device(name);
    }
    // A file that is there but cannot be read, even by root: every read of
    // this process's own memory at offset 0 fails.
    std::u16string MakeUnreadableFile(const std::string& name) {
        EXPECT_EQ(::symlink("/proc/self/mem", Host(name).c_str()), 0);
        return Device(name);
    }
    bool UnreadableFileIntact(const std::string& name) const {
        char target[64] = {};
        return ::readlink(Host(name).c_str(), target, sizeof target - 1) > 0 &&
               std::string(target) == "/proc/self/mem";
    }
    std::string ReadFile(const std::string& name) const {
        std::ifstream in(Host(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    static std::vector<platform::headless::Step> Steps(std::string_view text) {
        std::vector<platform::headless::Step> steps;
        std::string error;
        EXPECT_TRUE(platform::headless::ParseScript(text, steps, error)) << error;
        return steps;
    }
    bool Run(std::string_view script) { return session.Run(Steps(script)); }
    // Runs `action` inside the loop, so the dialogs it shows can be answered.
    bool RunWith(std::function<void()> action, std::string_view script) {
        session.App().PostCall(std::move(action));
        return session.Run(Steps(script));
    }
    std::string Failures() const {
        std::string all;
        for (const auto& f : session.Failures())
            all += f + "\n";
        return all;
    }

    bool EditorHasFocus() {
        return session.App().Focus() == static_cast<platform::Window*>(app.View());
    }
    CSampleDoc& Doc() { return *app.Document(); }
    CSampleView& View() { return *app.View(); }
    CMainFrame& Frame() { return *app.Frame(); }

    std::u16string ClassesValue(std::u16string_view key) {
        std::u16string value;
        platform::SettingsStore::Instance().ReadString(platform::SettingsRoot::Classes, key, u"",
                                                       value);
        return value;
    }
};
