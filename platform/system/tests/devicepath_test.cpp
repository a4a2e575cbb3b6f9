/*
 * Checks the mapping between device paths, with their backslashes and \My Documents root, and host
 * paths, in both directions, along with the spelling shown to the user and the choice of the
 * documents folder. The tests work in a scratch folder and point environment variables at it, so
 * expected values are computed from that folder. Some tests change a variable midway and expect
 * the next call to follow it, so the code under test must not keep an earlier answer.
 */
#include "platform/system/devicepath.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "temp_folder.h"

namespace platform {
namespace {

using testing::ScopedEnv;
using testing::TempFolder;

// tmp_ has to stay declared before docs_: the initializer of docs_ asks it for a host path, and
// members are built in order of declaration. The folder itself is made later, in SetUp.
class DevicePathTest : public ::testing::Test {
  protected:
    void SetUp() override { tmp_.MakeDir("docs"); }
    TempFolder tmp_;
    ScopedEnv docs_{"TESSEL_DOCUMENTS", tmp_.Host("docs").c_str()};
};

TEST_F(DevicePathTest, DeviceToHost) {
    struct Case {
        std::u16string device;
        std::string host;
    };
    const std::string docs = tmp_.Host("docs");
    // The documents root counts only as a whole first component, in either case. A doubled
    // backslash becomes one slash, a trailing one is kept, and an empty path stays empty instead
    // of becoming "/".
    const Case cases[] = {
        {u"\\", "/"},
        {u"\\My Documents", docs},
        {u"\\My Documents\\a b\\x.cpp", docs + "/a b/x.cpp"},
        {u"\\my documents\\x.cpp", docs + "/x.cpp"},
        {u"\\My Documents\\", docs + "/"},
        {u"\\usr\\include\\stdio.h", "/usr/include/stdio.h"},
        {u"/usr/include", "/usr/include"},
        {u"\\usr\\\\include\\", "/usr/include/"},
        {u"\\Not My Documents\\x", "/Not My Documents/x"},
        {u"\\tmp\\\u00E9t\u00E9", "/tmp/\xC3\xA9t\xC3\xA9"},
        {u"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DeviceToHost(c.device), c.host) << ToUtf8(c.device);
    }
}

TEST_F(DevicePathTest, HostToDevice) {
    const std::string docs = tmp_.Host("docs");
    EXPECT_EQ(HostToDevice(docs), u"\\My Documents");
    // The trailing slash is dropped in this direction, while DeviceToHost keeps it.
    EXPECT_EQ(HostToDevice(docs + "/"), u"\\My Documents");
    EXPECT_EQ(HostToDevice(docs + "/sub/main.cpp"), u"\\My Documents\\sub\\main.cpp");
    EXPECT_EQ(HostToDevice(docs + "x/y"), tmp_.Device("docsx/y"));  // only whole components
    EXPECT_EQ(HostToDevice("/usr/include/../lib/./x"), u"\\usr\\lib\\x");
    EXPECT_EQ(HostToDevice("/"), u"\\");
}

TEST_F(DevicePathTest, RelativeHostPathsUseTheWorkingFolder) {
    char old[4096];
    // The working folder belongs to the whole process. The checks up to the last chdir are
    // EXPECTs, which do not leave the test, so a failed one cannot skip the way back.
    ASSERT_NE(::getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(::chdir(tmp_.Host().c_str()), 0);
    EXPECT_EQ(HostToDevice("f.txt"), tmp_.Device("f.txt"));
    // No folder a exists, so ".." has to be resolved on the text.
    EXPECT_EQ(HostToDevice("./a/../My Project/main.cpp"), tmp_.Device("My Project/main.cpp"));
    EXPECT_EQ(HostToDevice("docs/main.cpp"), u"\\My Documents\\main.cpp");
    {
        // A relative documents folder is one below the working folder too.
        ScopedEnv relative("TESSEL_DOCUMENTS", "./docs");
        EXPECT_EQ(DocumentsFolder(), tmp_.Host("docs"));
        EXPECT_EQ(DeviceToHost(u"\\My Documents\\a.txt"), tmp_.Host("docs/a.txt"));
    }
    ASSERT_EQ(::chdir(old), 0);
}

TEST_F(DevicePathTest, LinkToTheDocumentsFolderMapsBack) {
    ASSERT_EQ(::symlink(tmp_.Host("docs").c_str(), tmp_.Host("link").c_str()), 0);
    // x.cpp does not exist; resolving the link in its folder part must be enough.
    EXPECT_EQ(HostToDevice(tmp_.Host("link/x.cpp")), u"\\My Documents\\x.cpp");
}

TEST_F(DevicePathTest, MissingComponentsAreFoundIgnoringCase) {
    tmp_.MakeDir("Work");
    tmp_.Write("Work/stdafx.cpp", "");
    tmp_.Write("Work/Foo", "");
    tmp_.Write("Work/foo", "");
    tmp_.Write("Work/fOO.h", "");
    tmp_.Write("Work/FOO.h", "");
    tmp_.Write("docs/Readme.TXT", "");
    struct Case {
        std::string device, host;
    };
    // Each component is matched by itself. For FoO there is no exact name, and Foo sorts before
    // foo because capitals come first. After the first component that is not found, the rest keeps
    // the spelling asked for.
    const Case cases[] = {
        {"WORK/StdAfx.cpp", "Work/stdafx.cpp"},
        {"Work/foo", "Work/foo"},  // the exact name wins
        {"Work/Foo", "Work/Foo"},
        {"work/FoO", "Work/Foo"},  // otherwise the first in sorted order
        {"Work/foo.h", "Work/FOO.h"},
        {"Work/new file.txt", "Work/new file.txt"},
        {"wORK/Missing/Deeper.txt", "Work/Missing/Deeper.txt"},
        {"Nothing/Here", "Nothing/Here"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DeviceToHost(tmp_.Device(c.device)), tmp_.Host(c.host)) << c.device;
    }
    EXPECT_EQ(DeviceToHost(u"\\MY DOCUMENTS\\readme.txt"), tmp_.Host("docs/Readme.TXT"));
}

TEST(ShownPath, TheHostsSpellingWithTheHomeFolderAsTilde) {
    TempFolder tmp;
    tmp.MakeDir("home");
    const std::u16string home = FromUtf8(tmp.Host("home"));
    ScopedEnv homeEnv("HOME", tmp.Host("home").c_str());
    struct Case {
        std::u16string device, shown;
    };
    {
        ScopedEnv docs("TESSEL_DOCUMENTS", tmp.Host("home/Documents").c_str());
        // Names without a leading separator, such as Untitled.cpp or C:\Work\a.cpp, come back
        // unchanged.
        const Case cases[] = {
            {u"\\My Documents\\src\\a.cpp", u"~/Documents/src/a.cpp"},
            {u"\\my documents", u"~/Documents"},
            {u"\\usr\\include\\stdio.h", u"/usr/include/stdio.h"},
            {u"\\", u"/"},
            {u"\\usr\\", u"/usr/"},
            {home + u"x/a.cpp", home + u"x/a.cpp"},  // not inside home: only whole components
            {u"\\My Documentsx\\y", u"/My Documentsx/y"},
            {u"Untitled.cpp", u"Untitled.cpp"},
            {u"C:\\Work\\a.cpp", u"C:\\Work\\a.cpp"},
            {u"\\tmp\\\u00E9t\u00E9", u"/tmp/\u00E9t\u00E9"},
        };
        for (const Case& c : cases)
            EXPECT_EQ(ShownPath(c.device), c.shown) << ToUtf8(c.device);
    }
    {
        // Documents being the home folder itself.
        ScopedEnv docs("TESSEL_DOCUMENTS", tmp.Host("home").c_str());
        EXPECT_EQ(ShownPath(u"\\My Documents\\src\\view"), u"~/src/view");
        EXPECT_EQ(ShownPath(u"\\My Documents"), u"~");
    }
    {
        ScopedEnv docs("TESSEL_DOCUMENTS", "/srv/docs");
        EXPECT_EQ(ShownPath(u"\\My Documents\\r.c"), u"/srv/docs/r.c");
    }
}

TEST(DocumentsFolder, Fallbacks) {
    TempFolder tmp;
    tmp.MakeDir("home");
    ScopedEnv home("HOME", tmp.Host("home").c_str());
    {
        ScopedEnv a("TESSEL_DOCUMENTS", nullptr);
        ScopedEnv b("XDG_DOCUMENTS_DIR", nullptr);
        // The same call gives another answer once home/Documents exists, so the disk is looked at
        // again. The folders xdg and mine below are not made: a folder named by a variable is
        // taken as it is.
        EXPECT_EQ(DocumentsFolder(), tmp.Host("home"));
        tmp.MakeDir("home/Documents");
        EXPECT_EQ(DocumentsFolder(), tmp.Host("home/Documents"));
    }
    {
        ScopedEnv a("TESSEL_DOCUMENTS", nullptr);
        ScopedEnv b("XDG_DOCUMENTS_DIR", tmp.Host("xdg").c_str());
        EXPECT_EQ(DocumentsFolder(), tmp.Host("xdg"));
    }
    {
        ScopedEnv a("TESSEL_DOCUMENTS", tmp.Host("mine").c_str());
        ScopedEnv b("XDG_DOCUMENTS_DIR", tmp.Host("xdg").c_str());
        EXPECT_EQ(DocumentsFolder(), tmp.Host("mine"));
    }
}

}  // namespace
}  // namespace platform
