// A full 480 x 640 window of text rows painted the way the text view paints:
// one memory row (window width x line height) reused for every row; margin
// fill, three or four coloured runs of opaque text, the rest of the row
// filled, the row copied to the framebuffer. The baseline is the same frame
// with each text run replaced by a fill of its cells.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/ui/gfx/font.h"
#include "platform/ui/gfx/surface.h"

namespace {

using namespace platform;

constexpr int kWidth = 480;
constexpr int kHeight = 640;

struct Run {
    std::u16string text;
    Colour colour;
};

// Four kinds of line, as a C source colours them.
std::vector<std::vector<Run>> Lines() {
    return {
        {{u"    ", Rgb(0, 0, 0)},
         {u"if", Rgb(0, 0, 255)},
         {u" (count > limit) { ", Rgb(0, 0, 0)},
         {u"// clamp the count to the limit", Rgb(0, 128, 0)}},
        {{u"        result = ", Rgb(0, 0, 0)},
         {u"\"a string of text\"", Rgb(128, 0, 128)},
         {u" + Format(value, 10);", Rgb(0, 0, 0)}},
        {{u"#include", Rgb(0, 0, 128)},
         {u" <vector>  ", Rgb(0, 0, 0)},
         {u"/* containers used below */", Rgb(0, 128, 0)}},
        {{u"    ", Rgb(0, 0, 0)},
         {u"return", Rgb(0, 0, 255)},
         {u" Compute(first, second, third, fourth, fifth, sixth);", Rgb(0, 0, 0)},
         {u" 42", Rgb(128, 0, 0)}},
    };
}

struct Frame {
    explicit Frame(int height) {
        FontDescription d;
        d.height = -height;
        d.charSet = 1;
        d.SetFaceName(u"Courier New");
        font = Font::Create(d);
        (void)screen.Resize(kWidth, kHeight,
                            Rgb(255, 255, 255));  // a fixed size within a bitmap's limits
        lineHeight = font->Metrics().height;
        cell = font->Metrics().averageCharWidth;
        row = Surface::CreateCompatibleBitmap(screenSurface, kWidth, lineHeight);
        memory.SelectBitmap(row.get());
        memory.SelectFont(font.get());
    }

    template <typename DrawRun>
    void Paint(DrawRun&& drawRun) {
        const int margin = 1;
        int line = 0;
        for (int top = 0; top < kHeight; top += lineHeight, ++line) {
            const auto& runs = lines[static_cast<std::size_t>(line) % lines.size()];
            memory.FillRect({0, 0, margin, lineHeight}, Rgb(255, 255, 255));
            const Rect clip{margin, 0, kWidth, lineHeight};
            memory.SetBackColour(Rgb(255, 255, 255));
            int x = margin;
            for (const Run& run : runs) {
                memory.SetTextColour(run.colour);
                x += drawRun(Point{x, 0}, run.text, clip);
            }
            if (x < kWidth)
                memory.FillRect({x, 0, kWidth, lineHeight}, Rgb(255, 255, 255));
            screenSurface.Copy({0, top, kWidth, top + lineHeight}, memory, {0, 0});
        }
    }

    std::unique_ptr<Font> font;
    Bitmap screen;
    Surface screenSurface{screen};
    Surface memory;
    std::unique_ptr<Bitmap> row;
    std::vector<std::vector<Run>> lines = Lines();
    int lineHeight = 0;
    int cell = 0;
};

void BM_TextFrame(benchmark::State& state) {
    Frame f(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        f.Paint([&](Point at, const std::u16string& text, const Rect& clip) {
            return f.memory.DrawText(at, text, clip);
        });
        benchmark::DoNotOptimize(f.screen.Pixels());
    }
    state.counters["rows"] = (kHeight + f.lineHeight - 1) / f.lineHeight;
    state.counters["glyphs_rasterised"] = static_cast<double>(f.font->RasterisedGlyphs());
}

void BM_FillsOnlyFrame(benchmark::State& state) {
    Frame f(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        f.Paint([&](Point at, const std::u16string& text, const Rect& clip) {
            const int width = static_cast<int>(text.size()) * f.cell;
            f.memory.FillRect(Rect{at.x, 0, at.x + width, f.lineHeight}.Intersect(clip),
                              f.memory.BackColour());
            return width;
        });
        benchmark::DoNotOptimize(f.screen.Pixels());
    }
    state.counters["rows"] = (kHeight + f.lineHeight - 1) / f.lineHeight;
}

// Character heights: 10 pixels is the editor's default 8 points at 96 dpi,
// 13 pixels is 10 points.
BENCHMARK(BM_TextFrame)->Arg(10)->Arg(13)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillsOnlyFrame)->Arg(10)->Arg(13)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
