// Two real processes in one profile: the test binary starts copies of itself
// that only listen (see ChildMain), then looks for them.

#include <gtest/gtest.h>

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/framework/single_instance.h"
#include "platform/system/codepage.h"

namespace {

constexpr char kCaptionVar[] = "TESSEL_TEST_INSTANCE_CAPTION";

// A listening copy: prints "ready", answers requests (printing "activated" when
// one names its caption) until its standard input closes.
int ChildMain(const char* caption) {
    const std::u16string mine = platform::FromUtf8(caption);
    platform::InstanceChannel channel;
    if (!channel.Listen([&mine](std::u16string_view asked) {
            if (asked != mine) {
                return false;
            }
            (void)!write(1, "activated\n", 10);
            return true;
        })) {
        return 3;
    }
    (void)!write(1, "ready\n", 6);
    for (int i = 0; i < 300; ++i) {
        pollfd fds[2] = {{channel.Fd(), POLLIN, 0}, {0, POLLIN, 0}};
        if (poll(fds, 2, 100) > 0) {
            if (fds[1].revents != 0) {
                break;  // the test is done with us
            }
            channel.Poll();
        }
    }
    return 0;
}

const bool kChildRan = [] {
    if (const char* caption = std::getenv(kCaptionVar)) {
        std::_Exit(ChildMain(caption));
    }
    return false;
}();

struct Child {
    pid_t pid = -1;
    int in = -1;   // its standard input
    int out = -1;  // its standard output

    // Reads one line, waiting at most ten seconds (a loaded machine starts slowly).
    std::string ReadLine() {
        std::string line;
        char c;
        while (true) {
            pollfd p{out, POLLIN, 0};
            if (poll(&p, 1, 10000) <= 0 || read(out, &c, 1) != 1 || c == '\n') {
                return line;
            }
            line += c;
        }
    }
    void Stop(int signal = 0) {
        if (pid < 0) {
            return;
        }
        if (signal != 0) {
            kill(pid, signal);
        }
        close(in);
        int status;
        waitpid(pid, &status, 0);
        close(out);
        pid = -1;
    }
    ~Child() { Stop(); }
};

// Starts this test binary again as a listening copy; `profile` empty keeps ours.
bool StartChild(Child& child, const std::string& caption, const std::string& profile = {}) {
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) {
        return false;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        close(toChild[1]);
        close(fromChild[0]);
        setenv(kCaptionVar, caption.c_str(), 1);
        if (!profile.empty()) {
            setenv("TESSEL_PROFILE", profile.c_str(), 1);
        }
        execl("/proc/self/exe", "single_instance_child", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    child.pid = pid;
    child.in = toChild[1];
    child.out = fromChild[0];
    return child.ReadLine() == "ready";
}

std::vector<std::string> SocketFiles() {
    std::vector<std::string> names;
    const std::string folder = platform::InstanceChannel::ChannelFolder();
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* e = readdir(dir)) {
            std::string name = e->d_name;
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
        closedir(dir);
    }
    return names;
}

// Each test gets a profile of its own: tests run side by side, and copies
// are only seen within one profile.
void OwnProfile() {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    const std::string dir = testing::TempDir() + "/profile-" + info->test_suite_name() + "." +
                            info->name() + "-" + std::to_string(getpid());
    mkdir(dir.c_str(), 0700);
    setenv("TESSEL_PROFILE", dir.c_str(), 1);
}

}  // namespace

TEST(SingleInstance, NotSeenWithoutAnotherCopy) {
    OwnProfile();
    EXPECT_FALSE(platform::InstanceChannel::ActivateRunning(u"Tessel"));
}

TEST(SingleInstance, SeenByExactCaptionInTheSameProfile) {
    OwnProfile();
    Child child;
    ASSERT_TRUE(StartChild(child, "Tessel"));
    EXPECT_FALSE(platform::InstanceChannel::ActivateRunning(u"Tessel - x.cpp"));
    EXPECT_FALSE(platform::InstanceChannel::ActivateRunning(u"tessel"));
    EXPECT_TRUE(platform::InstanceChannel::ActivateRunning(u"Tessel"));
    EXPECT_EQ(child.ReadLine(), "activated");
}

TEST(SingleInstance, CopiesOfAnotherProfileAreNotSeen) {
    OwnProfile();
    Child child;
    const std::string other = testing::TempDir() + "/other-profile-" + std::to_string(getpid());
    ASSERT_TRUE(StartChild(child, "Tessel", other));
    EXPECT_FALSE(platform::InstanceChannel::ActivateRunning(u"Tessel"));
}

TEST(SingleInstance, ADeadCopysSocketNeverBlocksAStart) {
    OwnProfile();
    Child child;
    ASSERT_TRUE(StartChild(child, "Tessel"));
    const std::string leftover = std::to_string(child.pid) + ".sock";
    child.Stop(SIGKILL);  // no chance to clean up
    std::vector<std::string> before = SocketFiles();
    ASSERT_NE(std::find(before.begin(), before.end(), leftover), before.end());

    EXPECT_FALSE(platform::InstanceChannel::ActivateRunning(u"Tessel"));
    std::vector<std::string> after = SocketFiles();
    EXPECT_EQ(std::find(after.begin(), after.end(), leftover), after.end());

    // A new copy starts normally and is found in its turn.
    Child second;
    ASSERT_TRUE(StartChild(second, "Tessel"));
    EXPECT_TRUE(platform::InstanceChannel::ActivateRunning(u"Tessel"));
    EXPECT_EQ(second.ReadLine(), "activated");
}

TEST(SingleInstance, ACopyDoesNotAskItself) {
    OwnProfile();
    platform::InstanceChannel channel;
    ASSERT_TRUE(channel.Listen([](std::u16string_view) { return true; }));
    // Its own socket is skipped, so this neither finds itself nor waits on itself.
    EXPECT_FALSE(platform::InstanceChannel::ActivateRunning(u"Tessel", 5000));
}

// A runtime folder that is not the user's alone (another user's, or open to
// all) is not used: the copies meet in a private folder instead, and still
// find each other.
TEST(SingleInstance, ARuntimeFolderOthersCanWriteOrOwnIsNotUsed) {
    OwnProfile();
    const std::string base = testing::TempDir() + "/runtime-" + std::to_string(getpid());
    struct Case {
        const char* what;
        mode_t mode;
        bool otherOwner;
    } cases[] = {{"open to all", 0777, false}, {"another user's", 0700, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.otherOwner && geteuid() != 0) {
            std::printf("skipped: giving a folder to another user needs root\n");
            continue;
        }
        const std::string folder = base + (c.otherOwner ? "-theirs" : "-open");
        mkdir(folder.c_str(), 0700);
        chmod(folder.c_str(), c.mode);
        if (c.otherOwner) {
            ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
        }
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
        const std::string channel = platform::InstanceChannel::ChannelFolder();
        EXPECT_FALSE(channel.empty());
        EXPECT_NE(channel.rfind(folder, 0), 0u) << channel;
        Child child;
        ASSERT_TRUE(StartChild(child, "Tessel"));
        EXPECT_TRUE(platform::InstanceChannel::ActivateRunning(u"Tessel"));
        EXPECT_EQ(child.ReadLine(), "activated");
        unsetenv("XDG_RUNTIME_DIR");
        rmdir(folder.c_str());
    }
}
