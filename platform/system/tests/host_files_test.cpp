/*
 * Exercises descriptor ownership, whole-buffer writes, guarded reads, folder creation and listing,
 * lock files, process lookup and path joining, mostly against real kernel objects rather than
 * fakes. The file system cases share a fixture whose temporary folder is fresh for each test, and
 * they build their own files, links and modes in it. Where a failure code matters, it is read
 * right after the failing call, before another call can replace it. Cases that need root or a
 * special device skip themselves when it is absent. The path cases at the end work on text alone.
 */
#include "platform/system/host_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/system/errors.h"
#include "platform/system/lexical_path.h"
#include "platform/system/unique_fd.h"
#include "temp_folder.h"

namespace platform {
namespace {

using testing::TempFolder;

// Asks the kernel about the number itself, since F_GETFD fails on a closed descriptor. The answer
// holds only while nothing else has opened a file and been given the same number.
bool IsOpenFd(int fd) {
    return ::fcntl(fd, F_GETFD) != -1;
}

TEST(UniqueFd, ClosesOnceWhenResetMovedOrDestroyed) {
    int a = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    int b = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    {
        UniqueFd one(a);
        UniqueFd two(std::move(one));
        EXPECT_FALSE(one.Valid());  // NOLINT(bugprone-use-after-move): what a move leaves
        EXPECT_EQ(two.Get(), a);
        two = UniqueFd(b);  // the old one goes
        EXPECT_FALSE(IsOpenFd(a));
        EXPECT_TRUE(IsOpenFd(b));
        // Release gives the number up without closing it, so it must be handed back through Reset
        // or it would leak.
        const int given = two.Release();
        EXPECT_FALSE(two.Valid());
        two.Reset(given);
        EXPECT_TRUE(two.Close());
        EXPECT_FALSE(IsOpenFd(b));
        EXPECT_TRUE(two.Close());  // nothing left to close: never someone else's
    }
}

TEST(WriteAll, EveryByteThroughAPipeAndAFullDiskIsError112) {
    int p[2];
    ASSERT_EQ(::pipe(p), 0);
    UniqueFd readEnd(p[0]), writeEnd(p[1]);
    // More than a pipe holds, so the writes come back short.
    const std::string data(1 << 20, 'x');
    std::string got;
    // The reader has to run beside the write: with nobody draining the pipe, a blocking write of 1
    // MiB would fill it and never return.
    std::thread reader([&] {
        char buf[4096];
        ssize_t n;
        while ((n = ::read(readEnd.Get(), buf, sizeof buf)) > 0)
            got.append(buf, static_cast<std::size_t>(n));
    });
    std::size_t done = 0;
    EXPECT_TRUE(WriteAll(writeEnd.Get(), data.data(), data.size(), &done));
    EXPECT_EQ(done, data.size());
    // Closing the write end is what makes read return 0 and ends the reader's loop; joining first
    // would hang. The join in turn makes it safe to look at the string the thread filled.
    writeEnd.Reset();
    reader.join();
    EXPECT_EQ(got, data);

    // This device opens normally but fails writes with "no space left", so a full disk can be had
    // without filling one.
    UniqueFd full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
    if (!full)
        GTEST_SKIP() << "no /dev/full on this machine";
    EXPECT_FALSE(WriteAll(full.Get(), data.data(), 10, &done));
    EXPECT_EQ(LastError(), static_cast<std::uint32_t>(ErrDiskFull));
    // The count still held 1048576 from the pipe write, so zero shows that a failing call sets it
    // too.
    EXPECT_EQ(done, 0u);
}

class HostFilesTest : public ::testing::Test {
  protected:
    TempFolder tmp_;
};

TEST_F(HostFilesTest, ReadRegularFileRefusesWhatCouldBlockGrowOrBeAnotherUsers) {
    tmp_.Write("a.txt", "hello");
    ::mkfifo(tmp_.Host("fifo").c_str(), 0600);
    tmp_.MakeDir("dir");
    ::symlink(tmp_.Host("a.txt").c_str(), tmp_.Host("link").c_str());
    tmp_.Write("open.txt", "x");
    ::chmod(tmp_.Host("open.txt").c_str(), 0666);

    // The limits are, in order: the most bytes to take, whether a longer file is cut there instead
    // of refused, whether links are followed, and whether the file must be trusted. With "hello"
    // and a limit of 4, the second flag decides between TooLarge and "hell".
    struct Case {
        const char* name;
        ReadLimits limits;
        ReadResult result;
        const char* bytes;
    } cases[] = {
        {"a.txt", {100, false, true, false}, ReadResult::Read, "hello"},
        {"a.txt", {4, false, true, false}, ReadResult::TooLarge, ""},
        {"a.txt", {4, true, true, false}, ReadResult::Read, "hell"},
        {"missing", {100, false, true, false}, ReadResult::Missing, ""},
        {"fifo", {100, false, true, false}, ReadResult::NotAFile, ""},  // returns at once
        {"dir", {100, false, true, false}, ReadResult::NotAFile, ""},
        {"link", {100, false, true, false}, ReadResult::Read, "hello"},
        {"link", {100, false, false, false}, ReadResult::NotAFile, ""},
        {"open.txt", {100, false, true, false}, ReadResult::Read, "x"},
        {"open.txt", {100, false, true, true}, ReadResult::NotTrusted, ""},
        {"a.txt", {100, false, true, true}, ReadResult::Read, "hello"},
    };
    for (const Case& c : cases) {
        // Starting from old text shows that a refused read leaves the output empty rather than
        // untouched.
        std::string out = "stale";
        EXPECT_EQ(ReadRegularFile(tmp_.Host(c.name), c.limits, out), c.result) << c.name;
        EXPECT_EQ(out, c.bytes) << c.name;
    }
}

TEST_F(HostFilesTest, AnotherUsersFileIsNotTrusted) {
    if (!testing::RunningAsRoot())
        GTEST_SKIP() << "giving a file to another user needs root";
    // Mode 0600 lets no one else write, so ownership alone is left as the ground for refusal.
    tmp_.Write("theirs.txt", "planted");
    ::chmod(tmp_.Host("theirs.txt").c_str(), 0600);
    ASSERT_EQ(::chown(tmp_.Host("theirs.txt").c_str(), 65534, 65534), 0);
    std::string out;
    EXPECT_EQ(ReadRegularFile(tmp_.Host("theirs.txt"), {100, false, true, true}, out),
              ReadResult::NotTrusted);
    EXPECT_FALSE(IsTrusted(tmp_.Host("theirs.txt")));
    ::chmod(tmp_.Host().c_str(), 01777);  // a shared folder such as /tmp
    // The folder's owner stays the same, so only the mode separates this check from the next:
    // writable by all is refused even with the sticky bit set.
    EXPECT_FALSE(IsTrusted(tmp_.Host(), true));
    ::chmod(tmp_.Host().c_str(), 0700);
    EXPECT_TRUE(IsTrusted(tmp_.Host(), true));
}

TEST_F(HostFilesTest, MakeFolderTreeMakesEveryMissingFolderAndStopsAtAFile) {
    const std::string deep = tmp_.Host("a/b/c/d");
    EXPECT_TRUE(MakeFolderTree(deep, 0700));
    struct stat st;
    ASSERT_EQ(::stat(deep.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(MakeFolderTree(deep, 0700));  // already there
    tmp_.Write("file", "x");
    // A plain file stands where a parent folder is needed, which is reported as path not found.
    // The last check names the file itself: existing is not enough, it must be a folder.
    EXPECT_FALSE(MakeFolderTree(tmp_.Host("file/sub"), 0700));
    EXPECT_EQ(LastError(), static_cast<std::uint32_t>(ErrPathNotFound));
    EXPECT_FALSE(MakeFolderTree(tmp_.Host("file"), 0700));
}

TEST_F(HostFilesTest, ListHostFolderNamesEveryEntryButDotAndDotDot) {
    tmp_.Write("one", "");
    tmp_.Write(".hidden", "");
    tmp_.MakeDir("sub");
    std::vector<std::string> names;
    ASSERT_TRUE(ListHostFolder(tmp_.Host(), names));
    // Folder entries come in no promised order, so they are sorted before comparing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".hidden", "one", "sub"}));
    EXPECT_FALSE(ListHostFolder(tmp_.Host("none"), names));
    // The vector held three names from the listing above, so a failed call must have cleared them.
    EXPECT_TRUE(names.empty());
}

TEST_F(HostFilesTest, LockFileSaysWhoHoldsItAndRemovesItsFileWhileHolding) {
    const std::string path = tmp_.Host("1.lock");
    LockFile none;
    // The second argument says whether a missing file may be created; without it, no file means
    // Gone.
    EXPECT_EQ(none.TryLock(path, false), LockFile::State::Gone);
    LockFile mine;
    ASSERT_EQ(mine.TryLock(path, true), LockFile::State::Mine);
    EXPECT_TRUE(mine.Held());
    LockFile other;
    // Both objects live in one process and still exclude each other, which classic fcntl record
    // locks would not do.
    EXPECT_EQ(other.TryLock(path, false), LockFile::State::HeldElsewhere);
    EXPECT_FALSE(other.Held());
    mine.RemoveAndRelease();
    EXPECT_FALSE(tmp_.Exists("1.lock"));
    EXPECT_EQ(other.TryLock(path, false), LockFile::State::Gone);

    // An abandoned lock file is taken by whoever looks, and removed by it.
    ASSERT_EQ(mine.TryLock(path, true), LockFile::State::Mine);
    // Release drops the lock but leaves the file, so the next attempt succeeds without permission
    // to create.
    mine.Release();
    EXPECT_TRUE(tmp_.Exists("1.lock"));
    ASSERT_EQ(other.TryLock(path, false), LockFile::State::Mine);
    other.RemoveAndRelease();
    EXPECT_FALSE(tmp_.Exists("1.lock"));

    // A link planted under the name is never opened.
    ::symlink(tmp_.Host("elsewhere").c_str(), path.c_str());
    EXPECT_EQ(mine.TryLock(path, true), LockFile::State::Failed);
    // The link's target does not exist, so following the link while creating would have made this
    // file.
    EXPECT_FALSE(tmp_.Exists("elsewhere"));
}

TEST(ProcessExists, ThisOneAndNoneAtPidZero) {
    EXPECT_TRUE(ProcessExists(ProcessId()));
    // Zero needs its own answer: to kill, pid 0 means the caller's process group, so a plain
    // signal probe would succeed.
    EXPECT_FALSE(ProcessExists(0));
}

TEST(LexicalPath, DotsAndEmptyNamesResolveAndNeverClimbAboveTheRoot) {
    struct Case {
        std::u16string_view path;
        std::u16string_view joined;
        // True when a ".." found no name left to drop. In "\a\..\.." the first takes "a" and the
        // second finds nothing; the walk still goes on, as "\..\a" ends as "\a".
        bool pastRoot;
    } cases[] = {
        {u"\\a\\.\\b\\..\\c", u"\\a\\c", false},
        {u"a//b/", u"\\a\\b", false},
        {u"\\..\\a", u"\\a", true},
        {u"\\a\\..\\..", u"", true},
        {u"sub\\..\\a.cpp", u"\\a.cpp", false},
        {u"...\\.x", u"\\...\\.x", false},  // only "." and ".." are special
        {u"", u"", false},
    };
    for (const Case& c : cases) {
        std::vector<std::u16string> parts;
        EXPECT_EQ(PushPathParts(c.path, std::u16string_view(u"\\/"), parts), c.pastRoot);
        EXPECT_EQ(JoinPathParts(parts, u'\\'), c.joined);
    }
    // What is there already counts: a ".." of the second path takes its name.
    std::vector<std::string> host;
    PushPathParts(std::string_view("/home/me"), std::string_view("/"), host);
    // The parts are home and me; ".." drops me, then you and x are added.
    PushPathParts(std::string_view("../you/x"), std::string_view("/"), host);
    EXPECT_EQ(JoinPathParts(host, '/'), "/home/you/x");
    // A caller's own rule for "..": here the parent of "docs" is "/home/me".
    std::vector<std::string> docs;
    // The callback gets the parts gathered so far and may rewrite them in place. At ".." they are
    // just "docs", which becomes home and me, and "a" is then added after them.
    PushPathParts(std::string_view("/docs/../a"), std::string_view("/"), docs,
                  [](std::vector<std::string>& so) {
                      if (so != std::vector<std::string>{"docs"})
                          return false;
                      so = {"home", "me"};
                      return true;
                  });
    EXPECT_EQ(JoinPathParts(docs, '/'), "/home/me/a");
}

}  // namespace
}  // namespace platform
