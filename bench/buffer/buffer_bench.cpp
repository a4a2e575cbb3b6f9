// Speed and memory of the text buffer, each beside a baseline measured in the
// same run: loading against a plain 32 KiB block read and against vim opening
// the same file, saving against fwrite + fsync, and typing at the end of a
// small and a large buffer.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "buffer/textbuffer.h"
#include "platform/system/devicepath.h"

// Generates C source text from a fixed seed, keeps it both in memory and in a temporary folder,
// and times loading, saving and typing on it. A benchmark's argument is an index into kInputs;
// Files turns that index into a path, the raw bytes or a device path, making the input the first
// time it is asked for. Inputs are fetched before the timed loop, so generating them is not
// counted. Throughput is reported over the input's byte count, which puts the buffer and its
// baselines on the same scale. The loading benchmark also does one untimed load to read memory use
// from /proc.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// ---- Inputs: realistic C source, generated once per run ----

struct Input {
    const char* name;
    // Exact size of the generated file, since the generator cuts its text to this length.
    std::size_t bytes;
    bool crlf;
};

// The position in this table is the benchmark argument, so the ranges registered at the end depend
// on its order: 0 and 1 are the 1 MiB files, 2 and 3 the 100 MiB ones. The name serves as the
// report label and as the file name in the temporary folder, so it must be unique and valid in a
// path.
const Input kInputs[] = {
    {"c_lf_1MB", 1u << 20, false},
    {"c_crlf_1MB", 1u << 20, true},
    {"c_lf_100MB", 100u << 20, false},
    {"c_crlf_100MB", 100u << 20, true},
};

// Builds text line by line in text_, with indent_ as the current nesting depth. The random draws
// do not depend on the line ending, so the LF and CRLF inputs run through the same lines, and a 1
// MiB input is the beginning of the 100 MiB one with the same ending. An object is meant for one
// Make: the random state and the serial number carry on afterwards.
class SourceGenerator {
  public:
    explicit SourceGenerator(bool crlf) : eol_(crlf ? "\r\n" : "\n") {}

    std::string Make(std::size_t size) {
        std::string out;
        out.reserve(size + 4096);
        Line("/*");
        Line(" * Generated source for the buffer benchmarks.");
        Line(" */");
        Line("#include <stdio.h>");
        Line("#include <stdlib.h>");
        Line("#include \"context.h\"");
        Line("");
        // Whole functions are added, so the text normally runs past the wanted size before the
        // loop ends.
        while (text_.size() < size) {
            Function();
        }
        // Only ever shortens, as the loop leaves at least `size` bytes. The cut falls wherever the
        // size lands, so the file may end in the middle of a line.
        text_.resize(size);
        out.swap(text_);
        return out;
    }

  private:
    const char* Pick(const std::vector<const char*>& v) { return v[rng_() % v.size()]; }
    // One word or two joined by an underscore, such as "node" or "node_count". The 16 words give
    // at most 16 + 256 = 272 different names, so names repeat often.
    std::string Ident() {
        static const std::vector<const char*> words = {
            "count", "index", "buffer", "state",  "value", "length", "total", "item",
            "entry", "node",  "result", "offset", "flags", "next",   "first", "last"};
        std::string s = Pick(words);
        if (rng_() % 2) {
            s += "_";
            s += Pick(words);
        }
        return s;
    }
    // Blank lines are indented too: Line("") at depth 1 writes four spaces and the line end. At
    // depth 2 with CRLF, Line("x;") adds 8 + 2 + 2 = 12 bytes.
    void Line(const std::string& s) {
        text_.append(indent_ * 4, ' ');
        text_ += s;
        text_ += eol_;
    }
    // A call with ctx and zero to two further arguments, for example "index(ctx, flags)".
    std::string Call() {
        std::string s = Ident() + "(ctx";
        for (int n = static_cast<int>(rng_() % 3); n > 0; --n) {
            s += ", " + Ident();
        }
        return s + ")";
    }
    // Adds one to four lines, the kind drawn from 14. Each case that raises indent_ lowers it
    // again, so the depth is unchanged on return.
    void Statement() {
        switch (rng_() % 14) {
            case 0:
                Line(Ident() + " = " + Ident() + " + " + std::to_string(rng_() % 100) + ";");
                break;
            case 1:
                Line("if (" + Ident() + " == NULL || " + Ident() + " < 0)");
                ++indent_;
                Line("return -EINVAL;");
                --indent_;
                break;
            case 2:
                Line("ctx->" + Ident() + " = " + Call() + ";");
                break;
            case 3:
                Line("/* " + Ident() + " must not change while " + Ident() + " is held. */");
                break;
            case 4:
                Line("for (i = 0; i < ctx->" + Ident() + "; i++) {");
                ++indent_;
                Line(Ident() + "[i] = " + Call() + ";");
                --indent_;
                Line("}");
                break;
            case 5:
                Line("printf(\"%s: %d\\n\", \"" + Ident() + "\", " + Ident() + ");");
                break;
            case 6:
                Line("");
                break;
            case 7:
                Line("unsigned long " + Ident() + " = " + Ident() + " & MASK_" +
                     std::to_string(rng_() % 8) + ";");
                break;
            case 8:
                Line("err = " + Call() + ";");
                Line("if (err)");
                ++indent_;
                Line("goto out;");
                --indent_;
                break;
            case 9:
                Line("/*");
                Line(" * Keep the " + Ident() + " in step with the " + Ident() + ", since the");
                Line(" * caller may look at it before the " + Ident() + " is released.");
                Line(" */");
                break;
            case 10:
                Line("struct " + Ident() + " *" + Ident() + " = &ctx->" + Ident() + "[index];");
                break;
            case 11:
                Line(Call() + ";");
                break;
            case 12:
                Line("free(" + Ident() + ");");
                break;
            default:
                Line("ctx->" + Ident() + " += " + Ident() + " * sizeof(struct " + Ident() + ");");
                break;
        }
    }
    // The serial number keeps function names apart even when Ident repeats itself: "count_0", then
    // "count_1". The body has 4 to 15 statements (4 plus 0 to 11).
    void Function() {
        Line("static int " + Ident() + "_" + std::to_string(serial_++) +
             "(struct context *ctx, int " + Ident() + ")");
        Line("{");
        ++indent_;
        Line("int i, err = 0;");
        Line("");
        for (int n = 4 + static_cast<int>(rng_() % 12); n > 0; --n) {
            Statement();
        }
        --indent_;
        // The label that the "goto out;" statements jump to, written at the margin, which is why
        // the depth drops for this one line.
        Line("out:");
        ++indent_;
        Line("return err;");
        --indent_;
        Line("}");
        Line("");
    }

    std::string eol_;
    std::string text_;
    // The fixed seed gives the same text on each run of one build. The order in which several
    // Ident() calls within one expression draw from it is the compiler's choice, so another
    // compiler may produce other text.
    std::mt19937 rng_{42};
    int indent_ = 0;
    int serial_ = 0;
};

// Owns the temporary folder and the inputs in it. The single instance lives until the program
// exits, when its destructor removes the folder with everything inside.
class Files {
  public:
    static Files& Get() {
        static Files files;
        return files;
    }
    ~Files() {
        if (!dir_.empty()) {
            fs::remove_all(dir_);
        }
    }
    // The reference stays valid while other inputs are made, because a std::map does not move its
    // elements on insertion.
    const std::string& Path(int i) {
        Make(i);
        return paths_[i];
    }
    const std::string& Bytes(int i) {
        Make(i);
        return bytes_[i];
    }
    std::u16string Device(int i) { return platform::HostToDevice(Path(i)); }
    // Only names the file: nothing is created here, and the saving benchmarks remove what they
    // write.
    std::string Out(int i) { return dir_ + "/" + kInputs[i].name + ".out"; }

  private:
    Files() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp ? tmp : "/tmp") + "/tessel-bench-XXXXXX";
        // mkdtemp replaces the X's in place, so it needs the string's own writable characters;
        // afterwards `pattern` holds the real folder name.
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        dir_ = pattern;
    }
    void Make(int i) {
        // An entry in paths_ marks the input as made, so generation and writing happen once per
        // index.
        if (paths_.count(i)) {
            return;
        }
        bytes_[i] = SourceGenerator(kInputs[i].crlf).Make(kInputs[i].bytes);
        paths_[i] = dir_ + "/" + kInputs[i].name + ".c";
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before a benchmark opens it.
        std::ofstream(paths_[i], std::ios::binary) << bytes_[i];
    }
    std::string dir_;
    std::map<int, std::string> paths_;
    std::map<int, std::string> bytes_;
};

// ---- Memory ----

long ProcStatusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::size_t n = std::strlen(field);
    while (std::getline(in, line)) {
        if (line.compare(0, n, field) == 0) {
            // `field` includes its colon, and the + 1 steps over the tab behind it; atol skips the
            // padding and stops at the unit. "VmRSS:\t  2048 kB" gives 2048.
            return std::atol(line.c_str() + n + 1);
        }
    }
    return -1;
}

// Writing 5 sets the kernel's peak resident size (VmHWM) back to the current one, so a later
// reading covers only what came after this call.
void ResetPeakRss() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// ---- Loading ----

void BM_PlainRead(benchmark::State& state) {
    const int i = static_cast<int>(state.range(0));
    const std::string& path = Files::Get().Path(i);
    const std::size_t size = Files::Get().Bytes(i).size();
    for (auto _ : state) {
        // Left uninitialised, so the baseline does not pay for zeroing memory it is about to
        // overwrite.
        auto data = std::make_unique_for_overwrite<char[]>(size);
        const int fd = ::open(path.c_str(), O_RDONLY);
        std::size_t at = 0;
        for (;;) {
            // Once the file is complete, size - at is 0 and read returns 0, which ends the loop.
            // With full reads, 1 MiB takes 32 blocks and that one empty call.
            const ssize_t got =
                ::read(fd, data.get() + at, std::min<std::size_t>(32768, size - at));
            if (got <= 0) {
                break;
            }
            at += static_cast<std::size_t>(got);
        }
        ::close(fd);
        benchmark::DoNotOptimize(data.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
    state.SetLabel(kInputs[i].name);
}

void BM_LoadTextFile(benchmark::State& state) {
    const int i = static_cast<int>(state.range(0));
    const std::u16string path = Files::Get().Device(i);
    const std::size_t size = Files::Get().Bytes(i).size();
    int lines = 0;
    for (auto _ : state) {
        CTextBuffer buffer;
        if (!buffer.LoadTextFile(path, LINEEND_DETECT)) {
            state.SkipWithError("load failed");
            return;
        }
        lines = buffer.LineCount();
        // Freeing the text is kept out of the loading time.
        state.PauseTiming();
        buffer.ReleaseAll();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));

    // One more load, measured for memory from a trimmed heap and a reset peak.
    {
        // Freed heap pages go back to the system first; otherwise the load could reuse pages
        // already counted in baseRss and its growth would look too small. The reset and the base
        // reading must both come before the load.
        malloc_trim(0);
        ResetPeakRss();
        const long baseRss = ProcStatusKb("VmRSS:");
        CTextBuffer buffer;
        if (!buffer.LoadTextFile(path, LINEEND_DETECT))
            state.SkipWithError("load failed");
        const long peakRss = ProcStatusKb("VmHWM:");
        const long heldRss = ProcStatusKb("VmRSS:");
        const double bytes = static_cast<double>(size);
        // Growth in kB turned into bytes of memory per byte of file: 3072 kB more for a 1 MiB file
        // is 3072 * 1024 / 1048576 = 3.0.
        state.counters["peak_rss_B_per_B"] = (peakRss - baseRss) * 1024.0 / bytes;
        state.counters["held_rss_B_per_B"] = (heldRss - baseRss) * 1024.0 / bytes;
        state.counters["bytes_per_line"] = bytes / lines;
        buffer.ReleaseAll();
    }
    state.SetLabel(kInputs[i].name);
}

void BM_VimOpen(benchmark::State& state) {
    const int i = static_cast<int>(state.range(0));
    const std::string path = Files::Get().Path(i);
    for (auto _ : state) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // All three standard streams go to /dev/null, so vim neither waits for input nor draws on
        // the terminal.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        // No vimrc and no viminfo, silent Ex mode, and quit as soon as the file is open: the
        // user's own setup does not affect the time, but starting the process is part of it.
        const char* argv[] = {"vim", "-u", "NONE", "-i",         "NONE", "-N",
                              "-es", "-c", "q",    path.c_str(), nullptr};
        pid_t pid = 0;
        // posix_spawn returns the error number itself, so rc is tested rather than errno.
        const int rc = posix_spawn(&pid, "/usr/bin/vim", &actions, nullptr,
                                   const_cast<char* const*>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            state.SkipWithError("cannot start /usr/bin/vim");
            return;
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status)) {
            state.SkipWithError("vim did not exit normally");
            return;
        }
    }
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations() * Files::Get().Bytes(i).size()));
    state.SetLabel(kInputs[i].name);
}

// ---- Saving ----

void BM_StoreTextFile(benchmark::State& state) {
    const int i = static_cast<int>(state.range(0));
    CTextBuffer buffer;
    // Loaded once, ahead of the loop: only the saving is timed.
    if (!buffer.LoadTextFile(Files::Get().Device(i), LINEEND_DETECT))
        state.SkipWithError("load failed");
    const std::u16string out = platform::HostToDevice(Files::Get().Out(i));
    for (auto _ : state) {
        if (!buffer.StoreTextFile(out, LINEEND_DETECT, true)) {
            state.SkipWithError("store failed");
            return;
        }
    }
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations() * Files::Get().Bytes(i).size()));
    state.SetLabel(kInputs[i].name);
    buffer.ReleaseAll();
    fs::remove(Files::Get().Out(i));
}

void BM_FwriteFsync(benchmark::State& state) {
    const int i = static_cast<int>(state.range(0));
    const std::string& bytes = Files::Get().Bytes(i);
    const std::string out = Files::Get().Out(i);
    for (auto _ : state) {
        std::FILE* f = std::fopen(out.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        // fsync only reaches data the kernel already has, so stdio's own buffer must be flushed
        // first.
        std::fflush(f);
        ::fsync(::fileno(f));
        std::fclose(f);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    state.SetLabel(kInputs[i].name);
    fs::remove(out);
}

// ---- Typing ----

void BM_TypingAtEnd(benchmark::State& state) {
    constexpr int kCalls = 100000;
    const int i = static_cast<int>(state.range(0));
    CTextBuffer buffer;
    if (!buffer.LoadTextFile(Files::Get().Device(i), LINEEND_DETECT))
        state.SkipWithError("load failed");
    const int last = buffer.LineCount() - 1;
    // Length of the last line as loaded, the point each iteration trims back to.
    const int start = buffer.LineLength(last);
    for (auto _ : state) {
        int endLine = 0;
        int endChar = 0;
        for (int n = 0; n < kCalls; ++n) {
            // Each letter gets an undo group of its own, as separate keystrokes would.
            buffer.OpenUndoGroup(true);
            buffer.InsertAt(nullptr, last, buffer.LineLength(last), u"x", endLine, endChar);
            buffer.CloseUndoGroup();
        }
        TextPos caret;
        // Undoing is inside the timed part, so the time per item covers typing a letter and taking
        // it back.
        while (buffer.HasUndo()) {
            buffer.UndoStep(caret);
        }
        // What the bounded history could not take back goes too, so every
        // iteration starts from the same line.
        state.PauseTiming();
        // An empty range when undo has already removed all the letters.
        buffer.DeleteRaw(nullptr, last, start, last, buffer.LineLength(last));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
    state.SetLabel(kInputs[i].name);
    buffer.ReleaseAll();
}

// Real time is used throughout because waiting for the disk, or for vim in its own process, does
// not show in this thread's processor time.
BENCHMARK(BM_PlainRead)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadTextFile)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();
// Only the 100 MiB inputs, with three fixed iterations.
BENCHMARK(BM_VimOpen)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FwriteFsync)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StoreTextFile)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();
// The 1 MiB and the 100 MiB LF files: comparing the two shows whether the cost of a keystroke
// grows with the size of the text.
BENCHMARK(BM_TypingAtEnd)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
