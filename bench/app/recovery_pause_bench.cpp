// How long the UI thread stops for recovery copies while a 100 MB file (about
// 2.7 million lines) is edited, in real time, and what they add to memory.
//
// The running program opens the file; then, round after round, a few edits
// spread through the whole text are made and the idle tick that takes the
// recovery copy runs, as it does every two seconds while the user types. The
// tick is timed with the steady clock, and so is each edit (the keeper hears
// of every change), with the worker writing in the background all along.
//
//   recovery_pause_bench [MB] [ROUNDS]      (defaults 100 and 30)
//
// It prints the distribution of the tick's and the edits' times (min,
// median, 90th and 99th percentile, max), the tick's time on the UI thread's
// own clock beside it (on a loaded machine a tick's real time also holds the
// time the thread waited for a core), the resident memory after the load,
// after the rounds and once the worker is done, and the peak.

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/recovery_keeper.h"
#include "app/sample_doc.h"
#include "app/tessel_app.h"
#include "bench/app/big_source_file.h"
#include "buffer/textbuffer.h"
#include "platform/backend/headless/session.h"
#include "platform/system/devicepath.h"

namespace {

using Clock = std::chrono::steady_clock;

double ResidentMb() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}

double PeakMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1e3;
}

void Report(const char* what, std::vector<double> ms) {
    if (ms.empty())
        return;
    std::sort(ms.begin(), ms.end());
    auto at = [&ms](double q) {
        return ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * (ms.size() - 1) + 0.5))];
    };
    std::printf("%-22s n=%-6zu min %8.3f  median %8.3f  p90 %8.3f  p99 %8.3f  max %8.3f ms\n", what,
                ms.size(), ms.front(), at(0.5), at(0.9), at(0.99), ms.back());
}

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The calling thread's processor time, in ms.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 30;
    const std::string folder = "/tmp/tessel-recovery-bench-" + std::to_string(getpid());
    std::filesystem::create_directories(folder + "/profile");
    setenv("TESSEL_PROFILE", (folder + "/profile").c_str(), 1);
    const std::string file = folder + "/big.c";
    WriteBigSourceFile(file, megabytes * 1000000);
    int status = 0;
    {
        platform::headless::Session session;
        CTesselApp app;
        app.SetCommandLine(platform::HostToDevice(file));
        if (!app.Start() || app.Document() == nullptr) {
            std::fprintf(stderr, "the program did not start\n");
            return 1;
        }
        session.App().SetIdleHandler(nullptr);
        session.Settle();
        CTextBuffer& buffer = app.Document()->TextBuffer();
        const double loadedMb = ResidentMb();
        const double loadedPeakMb = PeakMb();
        std::printf("%zu MB, %d lines, %d rounds of 20 edits and one tick\n", megabytes,
                    buffer.LineCount(), rounds);

        std::vector<double> ticks, tickCpu, edits;
        for (int round = 0; round < rounds; ++round) {
            for (int k = 0; k < 20; ++k) {
                const int line = static_cast<int>(
                    (static_cast<long long>(buffer.LineCount() - 2) * k) / 20 + round * 7);
                int endLine = 0, endChar = 0;
                const auto start = Clock::now();
                switch (k % 4) {
                    case 0:
                        buffer.InsertAt(nullptr, line, 0, u"x", endLine, endChar);
                        break;
                    case 1:
                        buffer.InsertAt(nullptr, line, 0, u"/* a new line */\r\n", endLine,
                                        endChar);
                        break;
                    case 2:
                        if (buffer.LineLength(line) > 0)
                            buffer.DeleteRange(nullptr, line, 0, line, 1);
                        break;
                    default:
                        buffer.DeleteRange(nullptr, line, 0, line + 1, 0);
                        break;
                }
                edits.push_back(Ms(Clock::now() - start));
            }
            const double cpu = ThreadCpuMs();
            const auto start = Clock::now();
            app.RecoveryTick();
            ticks.push_back(Ms(Clock::now() - start));
            tickCpu.push_back(ThreadCpuMs() - cpu);
            // The period between ticks is the worker's time to write.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        const double afterRoundsMb = ResidentMb();
        const auto flushStart = Clock::now();
        app.Recovery()->Flush();
        const double flushMs = Ms(Clock::now() - flushStart);
        Report("idle tick (copy)", ticks);
        Report("  on the thread's clock", tickCpu);
        Report("edit", edits);
        std::printf(
            "resident: %.0f MB after the load, %.0f MB after the rounds, %.0f MB once "
            "written (worker's wait %.0f ms)\n",
            loadedMb, afterRoundsMb, ResidentMb(), flushMs);
        std::printf("peak: %.0f MB after the load, %.0f MB at the end\n", loadedPeakMb, PeakMb());
        std::uintmax_t copyBytes = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder + "/profile/recovery"))
            if (entry.is_regular_file())
                copyBytes += entry.file_size();
        std::printf("recovery folder: %.1f MB\n", static_cast<double>(copyBytes) / 1e6);
        status = ticks.empty() ? 1 : 0;
    }
    std::filesystem::remove_all(folder);
    return status;
}
