// The event-loop side of the window system: what a key press, a posted
// message and a one-row scroll cost, each beside a baseline measured in the
// same run.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/backend/headless/session.h"
#include "platform/ui/gfx/surface.h"
#include "platform/ui/window.h"

namespace {

using namespace platform;

constexpr int kRow = 16;

// A 480x640 window of rows; painting fills the rows in the clip.
struct Rows : Window {
    int commands = 0;
    int top = 0;
    void OnPaint(Surface& s, const Rect& invalid) override {
        for (int y = invalid.top / kRow * kRow; y < invalid.bottom; y += kRow) {
            s.FillRect({0, y, ClientRect().right, y + kRow},
                       ((y / kRow + top) & 1) ? Rgb(255, 255, 255) : Rgb(230, 230, 230));
        }
    }
    bool OnCommand(int, Window*) override {
        ++commands;
        return true;
    }
    bool OnChar(char16_t) override {
        InvalidateRect({0, 0, ClientRect().right, kRow}, false);
        return true;
    }
};

struct Fixture {
    headless::Session session{{480, 640}};
    Rows rows;
    Fixture() {
        if (!rows.Create(nullptr, {0, 0, 480, 640}, WINDOW_VISIBLE | WINDOW_VSCROLL))
            std::abort();  // no window, nothing to measure
        rows.SetFocus();
        session.Settle();
    }
};

// Posting 1000 commands and running the queue until idle.
void BM_PostAndDispatch1000(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            f.rows.PostCommand(1);
        }
        f.session.App().RunUntilIdle();
    }
    benchmark::DoNotOptimize(f.rows.commands);
}
BENCHMARK(BM_PostAndDispatch1000);

// Baseline: the same 1000 handler calls made directly.
void BM_DirectCalls1000(benchmark::State& state) {
    Fixture f;
    Window* target = &f.rows;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            benchmark::DoNotOptimize(target);  // keeps the virtual call a real one
            target->SendCommand(1);
        }
    }
    benchmark::DoNotOptimize(f.rows.commands);
}
BENCHMARK(BM_DirectCalls1000);

// A typed character: the input step, dispatch, one row repainted, presented.
void BM_TypedCharacterToPaintedRow(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        f.session.Type(u"a");
    }
}
BENCHMARK(BM_TypedCharacterToPaintedRow);

// One row of scrolling: the pixels move and only the uncovered row repaints.
void BM_ScrollOneRowAndRepaintStrip(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        ++f.rows.top;
        f.rows.ScrollPixels(0, -kRow);
        f.session.App().RunUntilIdle();
    }
}
BENCHMARK(BM_ScrollOneRowAndRepaintStrip);

// Baseline: repainting the whole client area instead.
void BM_RepaintWholeClient(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        ++f.rows.top;
        f.rows.Invalidate(false);
        f.session.App().RunUntilIdle();
    }
}
BENCHMARK(BM_RepaintWholeClient);

}  // namespace

BENCHMARK_MAIN();
