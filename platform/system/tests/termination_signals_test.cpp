#include "platform/system/termination_signals.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <string>

namespace {

std::string SyscallFile(pid_t tid) {
    return "/proc/self/task/" + std::to_string(tid) + "/syscall";
}

// True while the thread sleeps in the kernel waiting for a lock.
bool WaitsOnLock(pid_t tid) {
    std::ifstream in(SyscallFile(tid));
    long number = -1;
    return (in >> number) && number == SYS_futex;
}

// The program's part that the handler uses (the recovery copies) is
// destroyed right after the handler is cleared at exit: clearing must wait
// for a handler that is running, never return under it.
TEST(TerminationSignals, ClearingTheHandlerWaitsForOneThatRuns) {
    const auto self = static_cast<pid_t>(::syscall(SYS_gettid));
    if (!std::ifstream(SyscallFile(self)))
        GTEST_SKIP() << "the system does not show a thread's system call";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int entered[2];
        if (::pipe(entered) != 0)
            ::_exit(2);
        const auto mainThread = static_cast<pid_t>(::syscall(SYS_gettid));
        std::atomic<bool> done{false};
        platform::WatchTerminationSignals();
        platform::SetTerminationHandler([&](int) {
            const char c = 1;
            (void)!::write(entered[1], &c, 1);
            // The main thread is clearing the handler now; it has to wait.
            while (!WaitsOnLock(mainThread))
                ::sched_yield();
            done = true;
        });
        ::kill(::getpid(), SIGTERM);
        char c = 0;
        if (::read(entered[0], &c, 1) != 1)
            ::_exit(2);
        platform::SetTerminationHandler(nullptr);
        if (!done)
            ::_exit(1);  // returned while the handler was still running
        ::pause();       // the watching thread ends the program
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
}

}  // namespace
