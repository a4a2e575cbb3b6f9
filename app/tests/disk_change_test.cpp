// A file that another program changes while it is open: the save asks before
// writing over it, and coming back to the window reads it again.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/tests/app_fixture.h"

namespace {

std::string ReplaceQuestion(AppFixture& f, const std::string& name) {
    return "expect-message " + f.Host(name) +
           " was changed by another program since it was opened. Do you want to replace it?\n";
}

std::string ReloadQuestion(AppFixture& f, const std::string& name) {
    return "expect-message " + f.Host(name) +
           " was changed by another program. Do you want to reload it and lose your changes?\n";
}

// Ways another program changes a file; each leaves "other\n" or the old text
// with a new identity or state.
void RewriteInPlace(AppFixture& f, const std::string& name) {
    f.MakeFile(name, "other\n");
}
void ReplaceByRename(AppFixture& f, const std::string& name) {
    // Same size as the old text: only the identity tells.
    f.MakeFile("new.tmp", "othe\n");
    ASSERT_EQ(std::rename(f.Host("new.tmp").c_str(), f.Host(name).c_str()), 0);
}
void TouchOnly(AppFixture& f, const std::string& name) {
    struct stat st;
    ASSERT_EQ(::stat(f.Host(name).c_str(), &st), 0);
    timespec times[2] = {st.st_atim, st.st_mtim};
    times[1].tv_nsec = (times[1].tv_nsec + 1) % 1000000000;  // one nanosecond on
    ASSERT_EQ(::utimensat(AT_FDCWD, f.Host(name).c_str(), times, 0), 0);
}

TEST(DiskChange, SaveAsksBeforeWritingOverAnotherProgramsChange) {
    struct Case {
        const char* what;
        void (*change)(AppFixture&, const std::string&);
    };
    const Case cases[] = {{"rewritten in place", RewriteInPlace},
                          {"replaced by a rename", ReplaceByRename},
                          {"only its time changed", TouchOnly}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppFixture f;
        const std::u16string path = f.MakeFile("a.cpp", "abcd\n");
        ASSERT_TRUE(f.Start(path));
        c.change(f, "a.cpp");
        const std::string onDisk = f.ReadFile("a.cpp");
        // No leaves the file, the text and the modified flag.
        ASSERT_TRUE(f.Run("type x\nkey Ctrl+S\n" + ReplaceQuestion(f, "a.cpp") + "answer No\n"))
            << f.Failures();
        EXPECT_EQ(f.ReadFile("a.cpp"), onDisk);
        EXPECT_TRUE(f.Doc().IsModified());
        EXPECT_EQ(f.Doc().TextBuffer().LineView(0), u"xabcd");
        // Yes replaces it; the next save has nothing to ask.
        ASSERT_TRUE(f.Run("key Ctrl+S\n" + ReplaceQuestion(f, "a.cpp") + "answer Yes\n"))
            << f.Failures();
        EXPECT_EQ(f.ReadFile("a.cpp"), "xabcd\n");
        EXPECT_FALSE(f.Doc().IsModified());
        const std::size_t shown = f.messages.size();
        ASSERT_TRUE(f.Run("type y\nkey Ctrl+S\n")) << f.Failures();
        EXPECT_EQ(f.ReadFile("a.cpp"), "xyabcd\n");
        EXPECT_EQ(f.messages.size(), shown);
    }
}

TEST(DiskChange, AFileDeletedWhileOpenIsSavedAgainWithoutTheQuestion) {
    AppFixture f;
    const std::u16string path = f.MakeFile("a.cpp", "abcd\n");
    ASSERT_TRUE(f.Start(path));
    ASSERT_EQ(::unlink(f.Host("a.cpp").c_str()), 0);
    // Coming back asks nothing and keeps the text.
    ASSERT_TRUE(f.Run("type x\nactivate\n")) << f.Failures();
    EXPECT_EQ(f.Doc().TextBuffer().LineView(0), u"xabcd");
    // Save proposes the file's own name; confirming it writes it again.
    ASSERT_TRUE(f.Run("key Ctrl+S\nexpect-caption Save As\nanswer OK\n")) << f.Failures();
    EXPECT_EQ(f.ReadFile("a.cpp"), "xabcd\n");
    EXPECT_TRUE(f.messages.empty());
}

TEST(DiskChange, BackInTheWindowAnUnmodifiedFileIsReadAgainOnTheCaretsLine) {
    AppFixture f;
    const std::u16string path = f.MakeFile("a.cpp", "one\ntwo\nthree\n");
    ASSERT_TRUE(f.Start(path));
    ASSERT_TRUE(f.Run("key Down\nkey Down\nkey End\nactivate\n")) << f.Failures();
    EXPECT_EQ(f.Doc().TextBuffer().LineView(0), u"one");  // nothing changed: nothing read
    f.MakeFile("a.cpp", "ONE\nTWO\nTHREE, longer\nFOUR\n");
    ASSERT_TRUE(f.Run("activate\nexpect-text THREE, longer\nexpect-caret 5 2\n")) << f.Failures();
    EXPECT_EQ(f.Doc().TextBuffer().LineCount(), 5);
    EXPECT_FALSE(f.Doc().IsModified());
    EXPECT_TRUE(f.messages.empty());
    // Shorter now: the caret goes to the last line.
    f.MakeFile("a.cpp", "1\n");
    ASSERT_TRUE(f.Run("activate\nexpect-caret 0 1\n")) << f.Failures();
    EXPECT_EQ(f.Doc().TextBuffer().LineView(0), u"1");
    // Its own save is no change from outside.
    ASSERT_TRUE(f.Run("type z\nkey Ctrl+S\nactivate\n")) << f.Failures();
    EXPECT_EQ(f.ReadFile("a.cpp"), "1\nz");
    EXPECT_TRUE(f.messages.empty());
}

TEST(DiskChange, BackInTheWindowAModifiedFileIsReadAgainOnlyAfterAsking) {
    AppFixture f;
    const std::u16string path = f.MakeFile("a.cpp", "one\n");
    ASSERT_TRUE(f.Start(path));
    f.MakeFile("a.cpp", "other\n");
    // No keeps the changes, and the same state of the file is not asked about again.
    ASSERT_TRUE(f.Run("type x\nactivate\n" + ReloadQuestion(f, "a.cpp") + "answer No\nactivate\n"))
        << f.Failures();
    EXPECT_EQ(f.Doc().TextBuffer().LineView(0), u"xone");
    EXPECT_TRUE(f.Doc().IsModified());
    EXPECT_EQ(f.messages.size(), 1u);
    // The save still asks before writing over it.
    ASSERT_TRUE(f.Run("key Ctrl+S\n" + ReplaceQuestion(f, "a.cpp") + "answer No\n"))
        << f.Failures();
    EXPECT_EQ(f.ReadFile("a.cpp"), "other\n");
    // A further change asks again; Yes reads it.
    f.MakeFile("a.cpp", "third\n");
    ASSERT_TRUE(f.Run("activate\n" + ReloadQuestion(f, "a.cpp") + "answer Yes\n")) << f.Failures();
    EXPECT_EQ(f.Doc().TextBuffer().LineView(0), u"third");
    EXPECT_FALSE(f.Doc().IsModified());
}

}  // namespace
