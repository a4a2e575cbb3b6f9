/*
 * Tests three small parts of the framework: settings read and written through a Profile over a
 * SettingsStore file, the application name CWinApp derives from its program path, and the texts
 * for file errors. The profile test writes through one store and reads through another, so the
 * values must travel through the file.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/framework/profile.h"
#include "platform/framework/win_app.h"
#include "platform/system/errors.h"
#include "platform/system/file_errors.h"
#include "platform/system/settings.h"

using namespace platform;

TEST(Profile, ReadsCreateTheSectionAndGiveTheDefault) {
    const std::string file = testing::TempDir() + "/profile-" + std::to_string(getpid()) + ".reg";
    std::remove(file.c_str());
    SettingsStore store(file);
    Profile profile(&store);
    profile.SetKey(u"Brannock Tessel", u"tessel");
    EXPECT_EQ(profile.Key(), u"software\\Brannock Tessel\\tessel");
    // The section does not exist yet: the read returns the default 8 and, as the next check shows,
    // leaves the key behind.
    EXPECT_EQ(profile.ReadNumber(u"Options", u"FontSize", 8), 8u);
    EXPECT_TRUE(
        store.KeyExists(SettingsRoot::CurrentUser, u"software\\Brannock Tessel\\tessel\\Options"));
    EXPECT_TRUE(profile.WriteNumber(u"Options", u"FontSize", 12));
    EXPECT_TRUE(profile.WriteString(u"Editor\\Replace", u"FindWhat", u"needle"));
    // The first store is still alive here, so its writes must have reached the file without
    // waiting for its destructor.
    SettingsStore reread(file);
    Profile again(&reread);
    again.SetKey(u"Brannock Tessel", u"tessel");
    EXPECT_EQ(again.ReadNumber(u"Options", u"FontSize", 8), 12u);
    EXPECT_EQ(again.ReadString(u"Editor\\Replace", u"FindWhat", u""), u"needle");
    EXPECT_EQ(again.ReadString(u"Editor\\Replace", u"ReplaceWith", u"none"), u"none");
    std::remove(file.c_str());
}

TEST(Profile, ApplicationNameIsTheProgramsBaseName) {
    struct Case {
        const char* path;
        const char16_t* name;
    };
    // Only the last extension is cut: a.b.c gives a.b, not a.
    const Case cases[] = {{"/usr/bin/tessel", u"tessel"},
                          {"/opt/Tessel/tessel.exe", u"tessel"},
                          {"./build/a.b.c", u"a.b"},
                          {"tessel", u"tessel"}};
    for (const Case& c : cases) {
        CWinApp app;
        app.SetProgramPath(c.path);
        EXPECT_EQ(app.AppName(), c.name) << c.path;
    }
}

TEST(FileErrors, TextsByCauseWithThePath) {
    struct Case {
        std::uint32_t error;
        const char16_t* text;
    };
    // The stored path \a.cpp appears in the host's form, /a.cpp. The code 9999 stands for errors
    // without a text of their own.
    const Case cases[] = {
        {ErrFileNotFound, u"/a.cpp was not found."},
        {ErrAccessDenied, u"Access to /a.cpp was denied."},
        {ErrDiskFull, u"Disk full while accessing /a.cpp."},
        {ErrSharingViolation, u"/a.cpp is in use by another program."},
        {ErrFileTooLarge, u"/a.cpp is too large."},
        {ErrCantResolveFilename, u"/a.cpp cannot be reached: its links lead round in a circle."},
        {9999, u"An unexpected error occurred while accessing /a.cpp."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileErrorText(c.error, u"\\a.cpp"), c.text) << c.error;
    }
    // A placeholder without an argument, here %3, becomes empty text and does not stay in the
    // message.
    EXPECT_EQ(FormatMessageText(u"between %1 and %2, %3.", {u"2", u"20"}), u"between 2 and 20, .");
}
