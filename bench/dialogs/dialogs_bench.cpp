// The two scans the dialogs run with the wait cursor, each beside its
// baseline measured in the same run:
//
//   OutlineCFamily   the C-family outline of a 200,000-line source
//     vs BraceCount  one pass over the same lines counting braces only
//   BrowserOpen      the file browser opened on a folder of 10,000 files and
//                    closed again (listing, rows, sort, first-file mark)
//     vs ListFolderOnly  the platform listing of that folder alone
//   BrowserOpenEmpty the same dialog on an empty folder (the dialog's own cost)

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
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

const CTextBuffer& Source() {
    static CTextBuffer b;
    static const bool filled = [] {
        b.InitEmpty(LINEEND_CRLF);
        std::u16string text;
        int line = 0;
        for (int f = 0; line < kSourceLines; ++f) {
            const std::string name = "Function" + std::to_string(f);
            for (const std::string& l : std::vector<std::string>{
                     "// " + name + " does its part", "static int " + name + "(int a, int b)", "{",
                     "    int x = a + b;", "    if (x > 0) {", "        x = -x;", "    }",
                     "    return x;", "}", ""}) {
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

struct Folders {
    std::string big, empty;
    Folders() {
        char pattern[] = "/tmp/tessel-dlg-bench-XXXXXX";
        std::string root = mkdtemp(pattern);
        big = root + "/big";
        empty = root + "/empty";
        fs::create_directories(big);
        fs::create_directories(empty);
        for (int i = 0; i < kFiles; ++i)
            std::ofstream(big + "/file" + std::to_string(i) + (i % 3 ? ".cpp" : ".h")) << "x";
        for (int i = 0; i < 20; ++i)
            fs::create_directories(big + "/dir" + std::to_string(i));
    }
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
    owner.Create(nullptr, {0, 0, 480, 640}, platform::WINDOW_VISIBLE, u"Tessel");
    std::vector<platform::headless::Step> steps;
    std::string error;
    platform::headless::ParseScript("key Escape\n", steps, error);
    const std::u16string device = platform::HostToDevice(hostFolder);
    std::size_t rows = 0;
    for (auto _ : state) {
        CFileBrowserDialog dialog;
        dialog.AddFilter(u"C++ Source Files", u"*.cpp;*.h");
        dialog.SetInitialFolder(device);
        session.App().PostCall([&] { dialog.DoModal(&owner); });
        session.Run(steps);
        rows = dialog.Listing().size();
    }
    state.counters["entries"] = static_cast<double>(rows);
    owner.Destroy();
}

void BrowserOpen(benchmark::State& state) {
    OpenBrowser(state, TheFolders().big);
}
BENCHMARK(BrowserOpen)->Unit(benchmark::kMillisecond);

void BrowserOpenEmpty(benchmark::State& state) {
    OpenBrowser(state, TheFolders().empty);
}
BENCHMARK(BrowserOpenEmpty)->Unit(benchmark::kMillisecond);

void ListFolderOnly(benchmark::State& state) {
    const std::u16string pattern = platform::HostToDevice(TheFolders().big) + u"\\*.*";
    std::vector<platform::FolderEntry> entries;
    for (auto _ : state) {
        platform::ListFolder(pattern, entries);
        benchmark::DoNotOptimize(entries.data());
    }
    state.counters["entries"] = static_cast<double>(entries.size());
}
BENCHMARK(ListFolderOnly)->Unit(benchmark::kMillisecond);

// Re-sorting a listing of many names by a column, as a click on its header
// does (the comparisons of the list's stable sort, without the disk).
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

}  // namespace

BENCHMARK_MAIN();
