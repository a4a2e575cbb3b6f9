/*
 * Tests platform::StartProgram by the traces the started programs leave, since the call itself
 * gives only a bool. A test starts a program, then polls for the file it should create. The signal
 * test also changes this process's own signal state around the call, and reads from the child's
 * report what was passed on.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/framework/process.h"

namespace {

// Looks every 20 ms and returns at the first success, so 100 ms means five looks. A check that a
// file is absent takes the full time.
bool AppearsWithin(const std::string& path, int ms) {
    struct stat st {};
    for (int waited = 0; waited < ms; waited += 20) {
        if (stat(path.c_str(), &st) == 0) {
            return true;
        }
        usleep(20000);
    }
    return false;
}

}  // namespace

TEST(StartProgram, PassesOneArgumentWithoutAShell) {
    const std::string dir = testing::TempDir();
    // Blanks and a semicolon stay inside the one argument: no shell splits them.
    const std::string name = dir + "/made by; touch " + std::to_string(getpid());
    const std::string split = dir + "/touch";
    std::remove(name.c_str());
    std::remove(split.c_str());
    EXPECT_TRUE(platform::StartProgram("touch", name));
    EXPECT_TRUE(AppearsWithin(name, 2000));
    EXPECT_FALSE(AppearsWithin(split, 100));
    std::remove(name.c_str());
}

TEST(StartProgram, AMissingProgramIsAFalseResult) {
    EXPECT_FALSE(platform::StartProgram("/nonexistent/viewer", "file:Tessel.htp#Main_Contents"));
    EXPECT_FALSE(platform::StartProgram("", "x"));
}

// A child inherits neither the blocked ending signals of the program's
// threads nor its ignored SIGPIPE: a plain kill or a logout ends it.
TEST(StartProgram, TheChildStartsWithNoSignalBlockedNorIgnored) {
    const std::string dir = testing::TempDir();
    const std::string script = dir + "/report-" + std::to_string(getpid()) + ".sh";
    const std::string out = script + ".out";
    std::remove(out.c_str());
    // The temporary stream is closed at the end of this statement, so the script is complete
    // before it runs. The report is renamed into place, so polling cannot find it half written.
    std::ofstream(script) << "grep -E '^Sig(Blk|Ign):' /proc/self/status > '" << out << ".part'"
                          << " && mv '" << out << ".part' '" << out << "'\n";
    sigset_t ending, old;
    sigemptyset(&ending);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGHUP);
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &ending, &old), 0);
    struct sigaction ignore {
    }, before{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &before);
    const bool started = platform::StartProgram("sh", script);
    // Restored before the first ASSERT, which would leave the test early and pass the changed
    // state on to later tests.
    sigaction(SIGPIPE, &before, nullptr);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    ASSERT_TRUE(started);
    ASSERT_TRUE(AppearsWithin(out, 5000));
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    // The shell itself may ignore some (none of these two); the masks are hexadecimal.
    std::string line;
    // All bits set, so a report lacking either line fails the checks.
    unsigned long long blocked = ~0ull, ignored = ~0ull;
    while (std::getline(text, line)) {
        if (line.rfind("SigBlk:", 0) == 0)
            blocked = std::stoull(line.substr(7), nullptr, 16);
        if (line.rfind("SigIgn:", 0) == 0)
            ignored = std::stoull(line.substr(7), nullptr, 16);
    }
    // Signal n is bit n-1: SIGTERM, 15 on Linux, gives 0x4000.
    auto bit = [](int signal) { return 1ull << (signal - 1); };
    EXPECT_EQ(blocked & (bit(SIGTERM) | bit(SIGHUP)), 0u) << text.str();
    EXPECT_EQ(ignored & bit(SIGPIPE), 0u) << text.str();
    std::remove(out.c_str());
    std::remove(script.c_str());
}
