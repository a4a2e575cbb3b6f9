// The two scans the dialogs run with the wait cursor, each beside its
// baseline measured in the same run:
//
//   OutlineCFamily   the C-family outline of a 200,000-line source
//     vs BraceCount  one pass over the same lines counting braces only
//   BrowserOpen      the file browser opened on a folder of 10,000 files and
//                    closed again (listing, rows, sort, first-file mark)
//     vs ListFolderOnly  the platform listing of that folder alone
//   BrowserOpenEmpty the same dialog on an empty folder (the dialog's own cost)
//
// And a folder of a million files that hold no data (TESSEL_BENCH_FILES
// sets another count), made in a temporary folder and removed at the end:
//
//   MillionOpen      the file browser opened there until every row is read
//                    and sorted, and `ls -l` in the same folder, one after the
//                    other in each iteration (ls_s, ratio = dialog / ls -l);
//                    bytes_per_entry is what the listing holds for each entry,
//                    longest_slice_ms the longest the window went without
//                    taking its input
//   MillionResort    the listing re-sorted by each column (from the order of
//                    another column, as after a click on it)

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "buffer/lineend.h"
#include "buffer/textbuffer.h"
#include "dialogs/file_browser_dialog.h"
#include "dialogs/outline.h"
#include "platform/backend/headless/script.h"
#include "platform/backend/headless/session.h"
#include "platform/system/codepage.h"
#include "platform/system/devicepath.h"
#include "platform/system/files.h"
#include "platform/ui/window.h"
#include "resources/resources.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSourceLines = 200000;
constexpr int kFiles = 10000;

// Filled on the first call and shared by both outline benchmarks, which fetch it before their
// timed loops and so measure the same lines.
const CTextBuffer& Source() {
    static CTextBuffer b;
    static const bool filled = [] {
        b.InitEmpty(LINEEND_CRLF);
        std::u16string text;
        int line = 0;
        // The limit is checked between functions of ten lines each, so the text ends after exactly
        // 20,000 whole functions. Braces are balanced in each of them, and the depth counted by
        // BraceCount returns to 0.
        for (int f = 0; line < kSourceLines; ++f) {
            const std::string name = "Function" + std::to_string(f);
            for (const std::string& l : std::vector<std::string>{
                     "// " + name + " does its part", "static int " + name + "(int a, int b)", "{",
                     "    int x = a + b;", "    if (x > 0) {", "        x = -x;", "    }",
                     "    return x;", "}", ""}) {
                // The lines are plain ASCII, so widening each char to one char16_t is a correct
                // conversion.
                text += std::u16string(l.begin(), l.end()) + u"\r\n";
                ++line;
            }
        }
        int endLine = 0, endChar = 0;
        return b.InsertAt(nullptr, 0, 0, text, endLine, endChar);
    }();
    (void)filled;
    return b;
}

void OutlineCFamily(benchmark::State& state) {
    const CTextBuffer& buffer = Source();
    for (auto _ : state) {
        auto outline = BuildCFamilyOutline(buffer);
        benchmark::DoNotOptimize(outline.data());
    }
    state.counters["lines"] = buffer.LineCount();
}
BENCHMARK(OutlineCFamily)->Unit(benchmark::kMillisecond);

void BraceCount(benchmark::State& state) {
    const CTextBuffer& buffer = Source();
    for (auto _ : state) {
        int depth = 0;
        for (int i = 0; i < buffer.LineCount(); ++i)
            for (char16_t c : buffer.LineView(i))
                depth += c == u'{' ? 1 : c == u'}' ? -1 : 0;
        benchmark::DoNotOptimize(depth);
    }
}
BENCHMARK(BraceCount)->Unit(benchmark::kMillisecond);

// Creates both folders under one temporary root and removes them when the static object is
// destroyed at exit.
struct Folders {
    std::string big, empty;
    Folders() {
        char pattern[] = "/tmp/tessel-dlg-bench-XXXXXX";
        std::string root = mkdtemp(pattern);
        big = root + "/big";
        empty = root + "/empty";
        fs::create_directories(big);
        fs::create_directories(empty);
        // One file in three is a header, starting with file0.h: 3,334 .h and 6,666 .cpp files.
        // Both endings match the filter set in OpenBrowser, so no file is filtered out.
        for (int i = 0; i < kFiles; ++i)
            std::ofstream(big + "/file" + std::to_string(i) + (i % 3 ? ".cpp" : ".h")) << "x";
        // Subfolders are added too, so the listing has to deal with both kinds of entry.
        for (int i = 0; i < 20; ++i)
            fs::create_directories(big + "/dir" + std::to_string(i));
    }
    // The root is not stored; it is the parent of big, and removing it takes the empty folder
    // along.
    ~Folders() { fs::remove_all(fs::path(big).parent_path()); }
};

Folders& TheFolders() {
    static Folders folders;
    return folders;
}

void OpenBrowser(benchmark::State& state, const std::string& hostFolder) {
    RegisterResources();
    platform::headless::Session session;
    platform::Window owner;
    if (!owner.Create(nullptr, {0, 0, 480, 640}, platform::WINDOW_VISIBLE, u"Tessel"))
        state.SkipWithError("no owner window");
    std::vector<platform::headless::Step> steps;
    std::string error;
    if (!platform::headless::ParseScript("key Escape\n", steps, error))
        state.SkipWithError("the script does not parse");
    const std::u16string device = platform::HostToDevice(hostFolder);
    std::size_t rows = 0;
    for (auto _ : state) {
        CFileBrowserDialog dialog;
        dialog.AddFilter(u"C++ Source Files", u"*.cpp;*.h");
        dialog.SetInitialFolder(device);
        session.App().PostCall([&] { dialog.DoModal(&owner); });
        session.Run(steps);
        rows = dialog.Listing().Count();
    }
    state.counters["entries"] = static_cast<double>(rows);
    owner.Destroy();
}

void BrowserOpen(benchmark::State& state) {
    OpenBrowser(state, TheFolders().big);
}
BENCHMARK(BrowserOpen)->Unit(benchmark::kMillisecond);

void BrowserOpenEmpty(benchmark::State& state) {
    // Subtracting this result from BrowserOpen leaves roughly what the entries themselves cost.
    OpenBrowser(state, TheFolders().empty);
}
BENCHMARK(BrowserOpenEmpty)->Unit(benchmark::kMillisecond);

void ListFolderOnly(benchmark::State& state) {
    const std::u16string pattern = platform::HostToDevice(TheFolders().big) + u"\\*.*";
    std::vector<platform::FolderEntry> entries;
    for (auto _ : state) {
        if (!platform::ListFolder(pattern, entries))
            state.SkipWithError("the folder could not be listed");
        benchmark::DoNotOptimize(entries.data());
    }
    state.counters["entries"] = static_cast<double>(entries.size());
}
BENCHMARK(ListFolderOnly)->Unit(benchmark::kMillisecond);

// Re-sorting entries by a column with a stable sort of whole entries and
// CFileBrowserDialog::CompareEntries (the order the listing's own sorts give,
// by the way a list of entries would be sorted without them), no disk.
constexpr int kResortEntries = 200000;
void ResortListing(benchmark::State& state) {
    const int column = static_cast<int>(state.range(0));
    static const char* const kExtensions[] = {".cpp", ".h", ".txt", ".py", ".md"};
    std::vector<std::unique_ptr<CFileEntry>> entries;
    entries.reserve(kResortEntries);
    for (int i = 0; i < kResortEntries; ++i) {
        auto e = std::make_unique<CFileEntry>();
        e->Name = platform::FromUtf8("file_" + std::to_string((i * 7919) % kResortEntries) +
                                     kExtensions[i % 5]);
        e->Size = (i * 31) % 100000;
        e->Time = 1700000000 + (i * 17) % 86400;
        if (state.range(1) != 0)  // 0: the type worked out at every comparison, as before
            e->Type = CFileBrowserDialog::TypeText(e->Name);
        entries.push_back(std::move(e));
    }
    std::vector<const CFileEntry*> order;
    for (auto _ : state) {
        state.PauseTiming();
        order.clear();
        for (const auto& e : entries)
            order.push_back(e.get());
        state.ResumeTiming();
        std::stable_sort(order.begin(), order.end(),
                         [column](const CFileEntry* a, const CFileEntry* b) {
                             return CFileBrowserDialog::CompareEntries(*a, *b, column) < 0;
                         });
        benchmark::DoNotOptimize(order.data());
    }
    state.counters["entries"] = static_cast<double>(order.size());
}
BENCHMARK(ResortListing)
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Args({3, 1})
    ->Args({3, 0})
    ->ArgNames({"column", "typeKept"})
    ->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- a million files

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

struct MillionFolder {
    std::string root, folder;
    std::u16string device;
    std::size_t files = 1000000;
    MillionFolder() {
        if (const char* n = std::getenv("TESSEL_BENCH_FILES"))
            files = static_cast<std::size_t>(std::strtoull(n, nullptr, 10));
        char pattern[] = "/tmp/tessel-million-XXXXXX";
        root = mkdtemp(pattern);
        folder = root + "/files";
        fs::create_directories(folder);
        static const char* const kExtensions[] = {".cpp", ".h", ".txt", ".py", ".md", ""};
        for (std::size_t i = 0; i < files; ++i) {
            // Names that share a long start, as a generated folder's do.
            const std::string name = folder + "/file_" + std::to_string((i * 7919) % files) + "_" +
                                     std::to_string(i % 97) + kExtensions[i % 6];
            const int fd = ::open(name.c_str(), O_CREAT | O_WRONLY | O_EXCL, 0644);
            if (fd < 0)
                continue;
            // Sizes and dates of their own, so that a sort by them has work to
            // do; the files hold no data (a size set is a hole).
            const timespec times[2] = {{0, UTIME_OMIT},
                                       {1700000000 + static_cast<time_t>((i * 7717) % 2000000), 0}};
            if (::ftruncate(fd, static_cast<off_t>((i * 31) % 100000)) != 0 ||
                ::futimens(fd, times) != 0)
                files = 0;  // reported as a listing that does not match
            ::close(fd);
        }
        device = platform::HostToDevice(folder);
    }
    ~MillionFolder() { fs::remove_all(root); }
};

MillionFolder& Million() {
    static MillionFolder folder;
    return folder;
}

// The dialog, timing each slice of its work: the longest is the longest the
// window waits to take a key or paint.
class TimedBrowser : public CFileBrowserDialog {
  public:
    double longestSlice = 0;
    int slices = 0;

  protected:
    void OnTimer(int timerId) override {
        const auto start = std::chrono::steady_clock::now();
        CFileBrowserDialog::OnTimer(timerId);
        longestSlice = std::max(longestSlice, Seconds(start));
        ++slices;
    }
};

void MillionOpen(benchmark::State& state) {
    MillionFolder& million = Million();
    RegisterResources();
    platform::headless::Session session;
    platform::Window owner;
    if (!owner.Create(nullptr, {0, 0, 480, 640}, platform::WINDOW_VISIBLE, u"Tessel"))
        state.SkipWithError("no owner window");
    std::vector<platform::headless::Step> steps;
    std::string error;
    // The dialog works in slices while the script waits; then it is closed.
    if (!platform::headless::ParseScript("wait 100000000\nkey Escape\n", steps, error))
        state.SkipWithError("the script does not parse");
    const std::string ls = "ls -l '" + million.folder + "' > /dev/null";
    double lsTotal = 0, dialogTotal = 0, bytes = 0, longestSlice = 0;
    int slices = 0;
    std::size_t rows = 0;
    bool complete = true;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        if (std::system(ls.c_str()) != 0)
            state.SkipWithError("ls -l failed");
        lsTotal += Seconds(start);
        start = std::chrono::steady_clock::now();
        {
            TimedBrowser dialog;
            dialog.AddFilter(u"All Files", u"*.*");
            dialog.SetInitialFolder(million.device);
            session.App().PostCall([&] { dialog.DoModal(&owner); });
            session.Run(steps);
            rows = dialog.Listing().Count();
            complete = complete && !dialog.Working();
            bytes = static_cast<double>(dialog.Listing().BytesHeld());
            longestSlice = std::max(longestSlice, dialog.longestSlice);
            slices = dialog.slices;
        }
        const double took = Seconds(start);
        dialogTotal += took;
        state.SetIterationTime(took);
    }
    if (!complete || rows != million.files)
        state.SkipWithError("the listing did not end with every file");
    const double n = static_cast<double>(state.iterations());
    state.counters["entries"] = static_cast<double>(rows);
    state.counters["ls_s"] = lsTotal / n;
    state.counters["dialog_s"] = dialogTotal / n;
    state.counters["ratio"] = dialogTotal / lsTotal;
    state.counters["slices"] = slices;
    state.counters["longest_slice_ms"] = longestSlice * 1000;
    state.counters["bytes_per_entry"] = bytes / static_cast<double>(std::max<std::size_t>(1, rows));
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["max_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    owner.Destroy();
}
BENCHMARK(MillionOpen)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void MillionResort(benchmark::State& state) {
    const int column = static_cast<int>(state.range(0));
    static CFolderListing all;
    static const bool listed = [] {
        const bool ok = all.Begin(Million().device, u"*.*");
        all.Read(CFolderListing::Clock::time_point::max());
        all.StartOrdering(0);
        all.Order(CFolderListing::Clock::time_point::max());
        return ok;
    }();
    if (!listed)
        state.SkipWithError("the folder could not be read");
    CFolderListing* listing = &all;
    for (auto _ : state) {
        state.PauseTiming();
        listing->StartOrdering((column + 1) % 4);
        listing->Order(CFolderListing::Clock::time_point::max());
        state.ResumeTiming();
        listing->StartOrdering(column);
        listing->Order(CFolderListing::Clock::time_point::max());
    }
    state.counters["entries"] = static_cast<double>(listing->Count());
}
BENCHMARK(MillionResort)
    ->DenseRange(0, 3)
    ->ArgName("column")
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
