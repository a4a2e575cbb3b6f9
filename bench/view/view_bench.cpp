// The text view on a 100 MB C source (about 2.5 million lines) in a 480x640
// headless window, each figure beside its baseline measured in the same run:
//
//   CtrlEndFromTop      vs StateOnlyPass   (the parser alone over every line);
//                       CtrlEndOverStateOnly runs both in turns, with the ratio
//   PaintMiddle         vs RawFrame        (the same rows drawn straight onto
//                                           a surface: fill, one text output a
//                                           row, copy; no view, no parser)
//   PageDown1000        first and last hundred pages, per page
//   InsertCharacter/N   one InsertAt with the view attached, the repaint of
//                       the row included, in N MB of source (1 and 100)
//   InsertLineBreak...  the same for a line break near the top
//   LongLine*           a 5 MB line after a short first line: repaint at its
//                       end, typing in its middle (also in each kind of
//                       colouring: LongLineTypingIn/language), and a search
//                       for a word at its end
//   ManyLongLines...    eight 1 MB lines on screen: a full repaint
//   OneRunLine...       a 5 MB comment line (one colour run): repaint at its end

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "buffer/lineend.h"
#include "buffer/textbuffer.h"
#include "platform/backend/headless/session.h"
#include "platform/system/devicepath.h"
#include "platform/ui/gfx/surface.h"
#include "resources/resources.h"
#include "syntax/c_family_parser.h"
#include "view/bare_frame.h"
#include "view/source_text_view.h"

namespace {

constexpr std::size_t kTargetBytes = 100u * 1000u * 1000u;

// C source of the usual mix: functions with statements, block comments,
// preprocessor lines with continuations, strings and character literals.
class Generator {
  public:
    std::string Make(std::size_t target) {
        std::string out;
        out.reserve(target + 4096);
        while (out.size() < target)
            Unit(out);
        return out;
    }

  private:
    int Pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }
    std::string Name() {
        static const char* const parts[] = {"line",  "count", "node",  "text",  "first",
                                            "width", "state", "total", "index", "item"};
        std::string s = parts[Pick(10)];
        s += std::string("_") + parts[Pick(10)];
        if (Pick(2))
            s += std::string("_") + parts[Pick(10)];
        return s;
    }
    void Line(std::string& out, const std::string& text) {
        out += text;
        out += "\r\n";
    }
    void Statement(std::string& out, const std::string& text) {
        Line(out, Pick(2) ? text : text + "  // " + Name() + " of the " + Name());
    }
    void Unit(std::string& out) {
        switch (Pick(6)) {
            case 0:
                Line(out, "/*");
                Line(out, " * " + Name() + ": keeps the " + Name() + " and the " + Name() + ".");
                Line(out, " */");
                break;
            case 1:
                Line(out, "#include <" + Name() + ".h>");
                Line(out, "#define " + Name() + "(a, b) \\");
                Line(out, "    ((a) < (b) ? (a) : (b))");
                break;
            default: {
                Line(out,
                     "static int " + Name() + "(const char* " + Name() + ", int " + Name() + ")");
                Line(out, "{");
                const int n = 4 + Pick(12);
                for (int k = 0; k < n; ++k) {
                    const std::string indent = Pick(3) ? "    " : "\t\t";
                    switch (Pick(5)) {
                        case 0:
                            Statement(out, indent + Name() + " = " + Name() + " + " +
                                               std::to_string(Pick(999)) + ";");
                            break;
                        case 1:
                            Statement(out,
                                      indent + "printf(\"" + Name() + " %d\\n\", " + Name() + ");");
                            break;
                        case 2:
                            Line(out, indent + "if (" + Name() + " == '\\n') {  // " + Name());
                            break;
                        case 3:
                            Statement(out, indent + "return " + Name() + "(" + Name() +
                                               ", sizeof(int));");
                            break;
                        default:
                            Line(out, indent + "}");
                            break;
                    }
                }
                Line(out, "}");
                Line(out, "");
            }
        }
    }
    std::mt19937 rng_{12345u};
};

std::u16string WriteTemp(const std::string& name, const std::string& bytes) {
    const std::string host = "/tmp/" + name;
    std::ofstream(host, std::ios::binary) << bytes;
    return platform::HostToDevice(host);
}

// The headless program with one view over the whole screen.
struct World {
    explicit World(std::size_t target = kTargetBytes) {
        RegisterResources();
        SourceLanguage = CFamily;
        const std::u16string path = WriteTemp("tessel_view_bench.c", Generator().Make(target));
        if (!buffer.LoadTextFile(path, LINEEND_DETECT))
            std::abort();  // without its text there is nothing to measure
        std::remove("/tmp/tessel_view_bench.c");
        view.CreateView(nullptr, {0, 0, 480, 640});
        view.SetBaseFont(BareFrameEditorFont());
        view.AttachBuffer(&buffer);
        view.SetFocus();
        session.Settle();
        for (int i = 0; i < buffer.LineCount(); ++i)
            bytes += static_cast<std::size_t>(buffer.LineLength(i));
    }
    ~World() {
        view.Destroy();
        buffer.ReleaseAll();
    }
    // Back to the top with every cache dropped, as after loading the file.
    void Reset() {
        view.AttachBuffer(&buffer);
        session.Settle();
    }

    platform::headless::Session session;
    CTextBuffer buffer;
    CSourceTextView view;
    std::size_t bytes = 0;
};

World& TheWorld() {
    static World world;
    return world;
}

// The same kind of source at 1 MB, to see that a keystroke's cost does not
// depend on the file's length.
World& TheSmallWorld() {
    static World world(kTargetBytes / 100);
    return world;
}

// The buffer's lines for the parser alone.
class BufferLines : public LineSource {
  public:
    explicit BufferLines(CTextBuffer& b) : b_(b) {}
    int LineLength(int line) const override { return b_.LineLength(line); }
    const char16_t* LineText(int line) const override { return b_.LineText(line); }

  private:
    CTextBuffer& b_;
};

void BM_StateOnlyPass(benchmark::State& state) {
    World& w = TheWorld();
    BufferLines lines(w.buffer);
    const int count = w.buffer.LineCount();
    for (auto _ : state) {
        std::uint32_t s = 0;
        int blocks = 0;
        for (int i = 0; i < count; ++i)
            s = ColourCFamilyLine(lines, s, i, nullptr, blocks, 0);
        benchmark::DoNotOptimize(s);
    }
    state.counters["lines"] = count;
    state.counters["MB"] = static_cast<double>(w.bytes) / 1e6;
}

void BM_CtrlEndFromTop(benchmark::State& state) {
    World& w = TheWorld();
    for (auto _ : state) {
        state.PauseTiming();
        w.Reset();
        state.ResumeTiming();
        w.view.CaretToTextEnd(false);  // scrolls and repaints at once
        w.session.Settle();
    }
    state.counters["top"] = w.view.FirstVisibleLineIndex();
}

// Both of the above interleaved, so that a busy machine slows them alike:
// the counters give each one's mean and their ratio.
void BM_CtrlEndOverStateOnly(benchmark::State& state) {
    World& w = TheWorld();
    BufferLines lines(w.buffer);
    const int count = w.buffer.LineCount();
    double parserMs = 0;
    double ctrlEndMs = 0;
    int rounds = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        std::uint32_t s = 0;
        int blocks = 0;
        for (int i = 0; i < count; ++i)
            s = ColourCFamilyLine(lines, s, i, nullptr, blocks, 0);
        benchmark::DoNotOptimize(s);
        parserMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                        .count();
        w.Reset();
        t0 = std::chrono::steady_clock::now();
        w.view.CaretToTextEnd(false);
        w.session.Settle();
        ctrlEndMs +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count();
        ++rounds;
    }
    state.counters["state_only_ms"] = parserMs / rounds;
    state.counters["ctrl_end_ms"] = ctrlEndMs / rounds;
    state.counters["ratio"] = ctrlEndMs / parserMs;
}

void BM_PaintMiddle(benchmark::State& state) {
    World& w = TheWorld();
    w.Reset();
    const int middle = w.buffer.LineCount() / 2;
    w.view.BringIntoView(0, middle);
    w.view.BringIntoView(0, middle - w.view.VisibleLineCount() / 2);
    w.session.Settle();
    for (auto _ : state) {
        w.view.Invalidate(false);
        w.view.UpdateNow();
    }
    state.counters["rows"] = w.view.VisibleLineCount() + 1;
}

// The same rows without the view: one opaque text output a row into a
// reused row bitmap, the rest filled, copied to the window's framebuffer.
void BM_RawFrame(benchmark::State& state) {
    World& w = TheWorld();
    const int first = w.buffer.LineCount() / 2 - 25;
    std::unique_ptr<platform::Font> font = platform::Font::Create(BareFrameEditorFont());
    platform::Bitmap screen;
    (void)screen.Resize(480, 640,
                        platform::Rgb(255, 255, 255));  // a fixed size within a bitmap's limits
    platform::Surface target(screen);
    const int height = font->TextExtent(u"X").height;
    const int cell = font->TextExtent(u"X").width;
    std::unique_ptr<platform::Bitmap> row =
        platform::Surface::CreateCompatibleBitmap(target, 480 - 13, height);
    platform::Surface memory = platform::Surface::CreateCompatible(target);
    memory.SelectBitmap(row.get());
    memory.SelectFont(font.get());
    std::u16string text;
    for (auto _ : state) {
        int line = first;
        for (int top = 0; top < 640 - 13; top += height, ++line) {
            memory.FillRect({0, 0, 1, height}, platform::Rgb(255, 255, 255));
            text.assign(w.buffer.LineText(line),
                        static_cast<std::size_t>(w.buffer.LineLength(line)));
            for (char16_t& c : text)
                if (c == u'\t')
                    c = u' ';
            memory.SetTextColour(platform::Rgb(0, 0, 0));
            memory.SetBackColour(platform::Rgb(255, 255, 255));
            const platform::Rect clip{1, 0, 480 - 13, height};
            const int x = 1 + memory.DrawText({1, 0}, text.substr(0, 80), clip);
            if (x < clip.right)
                memory.FillRect({x, 0, clip.right, height}, platform::Rgb(255, 255, 255));
            target.Copy({0, top, 480 - 13, top + height}, memory, {0, 0});
        }
        benchmark::DoNotOptimize(screen.Pixels());
    }
    (void)cell;
}

void BM_PageDown1000(benchmark::State& state) {
    World& w = TheWorld();
    for (auto _ : state) {
        w.Reset();
        std::vector<double> ms;
        ms.reserve(1000);
        for (int i = 0; i < 1000; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            w.view.CaretPageDown(false);
            w.session.Settle();
            ms.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                    .count());
        }
        double firstHundred = 0, lastHundred = 0;
        for (int i = 0; i < 100; ++i) {
            firstHundred += ms[static_cast<std::size_t>(i)];
            lastHundred += ms[static_cast<std::size_t>(900 + i)];
        }
        state.counters["first100_ms_per_page"] = firstHundred / 100;
        state.counters["last100_ms_per_page"] = lastHundred / 100;
        state.counters["top"] = w.view.FirstVisibleLineIndex();
    }
}

void BM_InsertCharacter(benchmark::State& state) {
    World& w = state.range(0) == 1 ? TheSmallWorld() : TheWorld();
    w.Reset();
    const int line = w.buffer.LineCount() / 2;
    w.view.BringIntoView(0, line);
    w.session.Settle();
    w.view.MaxLineColumns();
    int endLine = 0, endChar = 0;
    for (auto _ : state) {
        w.buffer.InsertAt(&w.view, line, 0, u"x", endLine, endChar);
        w.view.UpdateNow();
        state.PauseTiming();
        w.buffer.DeleteRange(&w.view, line, 0, line, 1);
        w.view.UpdateNow();
        state.ResumeTiming();
    }
}

// Enter near the top: a line is added, so every line below moves.
void BM_InsertLineBreakNearTop(benchmark::State& state) {
    World& w = TheWorld();
    w.Reset();
    w.view.MaxLineColumns();
    int endLine = 0, endChar = 0;
    for (auto _ : state) {
        w.buffer.InsertAt(&w.view, 10, 0, u"\r\n", endLine, endChar);
        w.view.UpdateNow();
        state.PauseTiming();
        w.buffer.DeleteRange(&w.view, 10, 0, 11, 0);
        w.view.UpdateNow();
        state.ResumeTiming();
    }
}

// A 5 MB line after a short first line.
struct LongLineWorld {
    LongLineWorld() {
        World& w = TheWorld();
        (void)w;
        std::string bytes = "short first line\r\n";
        while (bytes.size() < 5u * 1000u * 1000u)
            bytes += "value = call(item, 42); /* note */ \t";
        bytes += "needle end\r\nlast\r\n";
        const std::u16string path = WriteTemp("tessel_view_long.c", bytes);
        if (!buffer.LoadTextFile(path, LINEEND_DETECT))
            std::abort();  // without its text there is nothing to measure
        std::remove("/tmp/tessel_view_long.c");
    }
    ~LongLineWorld() { buffer.ReleaseAll(); }
    CTextBuffer buffer;
};

LongLineWorld& TheLongLine() {
    static LongLineWorld world;
    return world;
}

void BM_LongLineRepaintAtItsEnd(benchmark::State& state) {
    World& w = TheWorld();
    LongLineWorld& l = TheLongLine();
    w.view.AttachBuffer(&l.buffer);
    w.view.MoveCaret({l.buffer.LineLength(1), 1});
    w.view.BringIntoView(l.buffer.LineLength(1), 1);
    w.session.Settle();
    for (auto _ : state) {
        w.view.Invalidate(false);
        w.view.UpdateNow();
    }
    state.counters["line_chars"] = l.buffer.LineLength(1);
    state.counters["first_column"] = w.view.FirstVisibleColumnIndex();
    w.view.AttachBuffer(&w.buffer);
}

// Typing in the middle of the 5 MB line, the row shown and repainted, in
// the language the benchmark's argument names (none: the current one).
void TypeInTheLongLine(benchmark::State& state, int language) {
    World& w = TheWorld();
    LongLineWorld& l = TheLongLine();
    const int saved = SourceLanguage;
    SourceLanguage = language;
    w.view.AttachBuffer(&l.buffer);
    const int middle = l.buffer.LineLength(1) / 2;
    w.view.BringIntoView(middle, 1);
    w.session.Settle();
    int endLine = 0, endChar = 0;
    for (auto _ : state) {
        l.buffer.InsertAt(&w.view, 1, middle, u"x", endLine, endChar);
        w.view.UpdateNow();
        state.PauseTiming();
        l.buffer.DeleteRange(&w.view, 1, middle, 1, middle + 1);
        w.view.UpdateNow();
        state.ResumeTiming();
    }
    state.counters["first_column"] = w.view.FirstVisibleColumnIndex();
    w.view.AttachBuffer(&w.buffer);
    SourceLanguage = saved;
}

void BM_LongLineTyping(benchmark::State& state) {
    TypeInTheLongLine(state, SourceLanguage);
}

// One key typed in the middle of the 5 MB line in each kind of colouring:
// the C family, Basic, plain text, mark-up and the rule tables.
void BM_LongLineTypingIn(benchmark::State& state) {
    TypeInTheLongLine(state, static_cast<int>(state.range(0)));
}

void BM_LongLineSearch(benchmark::State& state) {
    World& w = TheWorld();
    LongLineWorld& l = TheLongLine();
    w.view.AttachBuffer(&l.buffer);
    TextPos found;
    for (auto _ : state) {
        const bool ok = w.view.SearchText(u"NEEDLE", {0, 0}, 0, true, found);
        benchmark::DoNotOptimize(ok);
    }
    state.counters["found_x"] = found.x;
    w.view.AttachBuffer(&w.buffer);
}

// Eight 1 MB lines on screen after a short first line: every keystroke
// repaints every row, so none of them may be parsed again each time.
void BM_ManyLongLinesRepaint(benchmark::State& state) {
    World& w = TheWorld();
    CTextBuffer buffer;
    {
        std::string line;
        while (line.size() < 1000u * 1000u)
            line += "value = call(item, 42); /* note */ \t";
        std::string bytes = "short first line\r\n";
        for (int i = 0; i < 8; ++i)
            bytes += line + "\r\n";
        const std::u16string path = WriteTemp("tessel_view_lines.c", bytes);
        if (!buffer.LoadTextFile(path, LINEEND_DETECT))
            state.SkipWithError("load failed");
        std::remove("/tmp/tessel_view_lines.c");
    }
    w.view.AttachBuffer(&buffer);
    w.session.Settle();
    for (auto _ : state) {
        w.view.Invalidate(false);
        w.view.UpdateNow();
    }
    state.counters["long_lines"] = buffer.LineCount() - 2;
    w.view.AttachBuffer(&w.buffer);
    buffer.ReleaseAll();
}

// A 5 MB line that is one comment, so one run: scrolled to its end, the
// repaint must find the visible cells without walking every character.
void BM_OneRunLineRepaintAtItsEnd(benchmark::State& state) {
    World& w = TheWorld();
    CTextBuffer buffer;
    {
        std::string bytes = "short first line\r\n/* ";
        while (bytes.size() < 5u * 1000u * 1000u)
            bytes += "words of a comment that never ends ";
        bytes += "end\r\n";
        const std::u16string path = WriteTemp("tessel_view_run.c", bytes);
        if (!buffer.LoadTextFile(path, LINEEND_DETECT))
            state.SkipWithError("load failed");
        std::remove("/tmp/tessel_view_run.c");
    }
    w.view.AttachBuffer(&buffer);
    w.view.BringIntoView(buffer.LineLength(1), 1);
    w.session.Settle();
    for (auto _ : state) {
        w.view.Invalidate(false);
        w.view.UpdateNow();
    }
    state.counters["first_column"] = w.view.FirstVisibleColumnIndex();
    w.view.AttachBuffer(&w.buffer);
    buffer.ReleaseAll();
}

BENCHMARK(BM_StateOnlyPass)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CtrlEndFromTop)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CtrlEndOverStateOnly)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_RawFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintMiddle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageDown1000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_InsertCharacter)->Unit(benchmark::kMicrosecond)->Arg(1)->Arg(100);
BENCHMARK(BM_InsertLineBreakNearTop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LongLineRepaintAtItsEnd)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LongLineTyping)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongLineTypingIn)
    ->ArgName("language")
    ->Arg(CFamily)
    ->Arg(Basic)
    ->Arg(PlainText)
    ->Arg(Markup)
    ->Arg(JavaScript)
    ->Arg(Rust)
    ->Arg(Python)
    ->Arg(Shell)
    ->Arg(Sql)
    ->Arg(Markdown)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongLineSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManyLongLinesRepaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneRunLineRepaintAtItsEnd)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
