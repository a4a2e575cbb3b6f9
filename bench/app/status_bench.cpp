// What the status line costs a keystroke in the running program on a 100 MB
// file (about 2.7 million lines), measured apart from the keystroke itself:
// composing the text and repainting the bar's free part, after
//
//   CaretDown       a caret move one line down
//   Typing          a letter typed
//   GrowSelection   Shift+Down with a selection from the top of the text to
//                   the middle, so the selection's length must be kept up
//                   to date without counting millions of lines again
//   SelectAllThenUp Shift+Up after Select All
//
// Each reports the mean per keystroke (manual time: the keystroke itself is
// not counted). The target is 0.05 ms.
//
// And what the gutter (line numbers) with the caret's line highlighted costs
// a keystroke: GutterTyping types a letter and moves down a line, repaint
// included, with the gutter off and on in turns; its counters give each
// mean and the difference.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/main_frame.h"
#include "app/sample_view.h"
#include "app/tessel_app.h"
#include "bench/app/big_source_file.h"
#include "platform/backend/headless/session.h"
#include "platform/system/devicepath.h"

namespace {

constexpr std::size_t kTargetBytes = 100u * 1000u * 1000u;

struct Program {
    Program() {
        const std::string folder = "/tmp/tessel-status-bench-" + std::to_string(getpid());
        std::filesystem::create_directories(folder + "/profile");
        setenv("TESSEL_PROFILE", (folder + "/profile").c_str(), 1);
        const std::string file = folder + "/big.c";
        WriteBigSourceFile(file, kTargetBytes);
        app.SetCommandLine(platform::HostToDevice(file));
        started = app.Start();
        // The status line is brought up to date by the measured part alone.
        session.App().SetIdleHandler(nullptr);
        session.Settle();
        std::filesystem::remove_all(folder);
    }
    platform::headless::Session session;
    CTesselApp app;
    bool started = false;
};

Program& TheProgram() {
    static Program program;
    return program;
}

// The keystroke, untimed; then the status line brought up to date and
// painted, timed.
template <typename Keystroke>
void Measure(benchmark::State& state, Keystroke keystroke) {
    Program& p = TheProgram();
    if (!p.started) {
        state.SkipWithError("the program did not start");
        return;
    }
    CMainFrame& frame = *p.app.Frame();
    CSampleView& view = *p.app.View();
    for (auto _ : state) {
        keystroke(view);
        p.session.Settle();
        const auto t0 = std::chrono::steady_clock::now();
        frame.UpdateStatus();
        frame.GetMenuBar()->UpdateNow();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["lines"] = view.LineCount();
}

void BM_CaretDown(benchmark::State& state) {
    TheProgram().app.View()->CaretToTextStart(false);
    Measure(state, [](CSampleView& v) { v.CaretToNextLine(false); });
}

void BM_Typing(benchmark::State& state) {
    Measure(state, [](CSampleView& v) { v.OnCharTyped(u'x'); });
}

void BM_GrowSelection(benchmark::State& state) {
    CSampleView& view = *TheProgram().app.View();
    view.CaretToTextStart(false);
    view.GoToPosition({0, view.LineCount() / 2});
    view.SetAnchorPos({0, 0});
    view.CaretToNextLine(true);
    Measure(state, [](CSampleView& v) { v.CaretToNextLine(true); });
}

void BM_SelectAllThenUp(benchmark::State& state) {
    TheProgram().app.View()->SelectWholeText();
    Measure(state, [](CSampleView& v) { v.CaretToPrevLine(true); });
}

void BM_GutterTyping(benchmark::State& state) {
    Program& p = TheProgram();
    CSampleView& view = *p.app.View();
    view.CaretToTextStart(false);
    view.GoToPosition({0, view.LineCount() / 2});
    double offMs = 0, onMs = 0;
    int rounds = 0;
    for (auto _ : state) {
        for (const bool on : {false, true}) {
            view.SetLineNumbersShown(on);
            view.SetCurrentLineShown(on);
            p.session.Settle();
            const auto t0 = std::chrono::steady_clock::now();
            view.OnCharTyped(u'x');
            view.CaretToNextLine(false);
            p.session.Settle();
            (on ? onMs : offMs) +=
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                    .count();
        }
        ++rounds;
    }
    view.SetLineNumbersShown(false);
    view.SetCurrentLineShown(false);
    state.counters["off_ms"] = offMs / rounds;
    state.counters["on_ms"] = onMs / rounds;
    state.counters["gutter_ms"] = (onMs - offMs) / rounds;
}

BENCHMARK(BM_CaretDown)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_Typing)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_GrowSelection)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_SelectAllThenUp)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_GutterTyping)->Unit(benchmark::kMillisecond)->Iterations(1000);

}  // namespace

BENCHMARK_MAIN();
