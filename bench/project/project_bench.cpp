// Opening a very large project, each beside its baseline measured in the
// same run:
//
//   DspImport            a .dsp listing 200,000 files in one group, imported
//     vs ReadBytesOnly   the same file read through the file layer alone
//   TreeFillSorted       200,000 file nodes put under one group node at once
//     vs TreeFillOneByOne  the same by one sorted insert after another, on
//                        20,000 nodes (it scans the siblings per node)

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/system/devicepath.h"
#include "platform/system/files.h"
#include "platform/ui/controls/tree_view.h"
#include "project/projectmanager.h"

namespace {

namespace fs = std::filesystem;

constexpr int kEntries = 200000;

// The fixed seed gives the same names in the same order on every run, and a smaller count gives
// the start of the same sequence. The numbers are unsorted, so the sorted inserts have real work
// to do. Names can repeat: 200,000 draws from 10 million give about 2,000 equal pairs.
std::vector<std::u16string> Names(int count) {
    std::mt19937 rng(7);
    std::vector<std::u16string> names;
    names.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const std::string name = "f" + std::to_string(rng() % 10000000) + ".cpp";
        names.emplace_back(name.begin(), name.end());
    }
    return names;
}

// Only the .dsp file is written; the sources it lists do not exist on the disk. Its folder is
// removed when the static object is destroyed.
struct BigProject {
    std::string host;
    std::u16string device;
    BigProject() {
        char pattern[] = "/tmp/tessel-project-bench-XXXXXX";
        host = std::string(mkdtemp(pattern)) + "/big.dsp";
        // Closed when the constructor ends, so the whole list is on file before the object can be
        // used.
        std::ofstream out(host, std::ios::binary);
        out << "# Begin Group \"Source Files\"\n";
        for (const std::u16string& name : Names(kEntries))
            out << "SOURCE=.\\" << std::string(name.begin(), name.end()) << "\n";
        out << "# End Group\n";
        device = platform::HostToDevice(host);
    }
    ~BigProject() { fs::remove_all(fs::path(host).parent_path()); }
};

BigProject& TheProject() {
    static BigProject project;
    return project;
}

void DspImport(benchmark::State& state) {
    std::size_t items = 0;
    for (auto _ : state) {
        // A new manager for each iteration, so every import starts from an empty project. The path
        // and type are set first because ImportDspProject takes no arguments.
        ProjectManager project;
        project.SetProjectPath(TheProject().device);
        project.SetProjectType(u"DSP");
        project.ImportDspProject();
        items = project.ItemCount();
    }
    state.counters["entries"] = static_cast<double>(items);
}
BENCHMARK(DspImport)->Unit(benchmark::kMillisecond);

void ReadBytesOnly(benchmark::State& state) {
    // One 64 KiB block, allocated outside the timed loop and overwritten by each read.
    std::vector<char> block(1 << 16);
    for (auto _ : state) {
        platform::File file =
            platform::File::Open(TheProject().device, platform::FileAccess::Read,
                                 platform::FileShare::Read, platform::FileCreate::OpenExisting);
        std::size_t got = 0, total = 0;
        // Ends on a failed read or on one that succeeds with 0 bytes, which marks the end of the
        // file.
        while (file.Read(block.data(), block.size(), got) && got > 0)
            total += got;
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(ReadBytesOnly)->Unit(benchmark::kMillisecond);

void TreeFillSorted(benchmark::State& state) {
    const std::vector<std::u16string> names = Names(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto tree = std::make_unique<platform::TreeView>();
        tree->SetRedraw(false);
        platform::TreeItem group = tree->InsertItem(u"Source Files", 0, 0);
        std::vector<platform::TreeItemSpec> specs;
        specs.reserve(names.size());
        // The list is built again in each iteration because the call below moves it away, so
        // copying the names is part of the measured time.
        for (const std::u16string& name : names)
            specs.push_back({name, 2, 2, {}});
        benchmark::DoNotOptimize(tree->InsertSortedItems(group, std::move(specs)).size());
    }
}
// The 20,000 run matches the size used by TreeFillOneByOne and is the one to compare with it; the
// other shows the full project size.
BENCHMARK(TreeFillSorted)->Arg(20000)->Arg(kEntries)->Unit(benchmark::kMillisecond);

void TreeFillOneByOne(benchmark::State& state) {
    const std::vector<std::u16string> names = Names(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto tree = std::make_unique<platform::TreeView>();
        tree->SetRedraw(false);
        platform::TreeItem group = tree->InsertItem(u"Source Files", 0, 0);
        // Each insert has to find its place among the nodes already there, so the total work grows
        // with the square of the count. Ten times the nodes, as in the large sorted fill, would
        // mean about a hundred times the work.
        for (const std::u16string& name : names)
            tree->InsertItem(name, 2, 2, group, platform::TreeInsert::Sort);
        benchmark::DoNotOptimize(tree->Count());
    }
}
BENCHMARK(TreeFillOneByOne)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
