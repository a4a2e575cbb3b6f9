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
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/backend/headless/session.h"
#include "platform/system/devicepath.h"
#include "platform/system/files.h"
#include "platform/ui/controls/tree_view.h"
#include "platform/ui/window.h"
#include "project/projectmanager.h"

namespace {

namespace fs = std::filesystem;

// Writes project files and makes name lists, then times how ProjectManager imports them and how
// the tree control is filled and selected in. The .dsp file is shared by the import and its
// read-only baseline through one static object, while the linked folder tree and the .vcxproj pair
// are built by their own benchmark before its loop and deleted when it returns. An import starts
// from a fresh ProjectManager, which is given its path and type before the import call. The memory
// measurement forks a child that sends its figures back to the parent through a pipe.
constexpr int kEntries = 200000;

// The fixed seed gives the same names on each run, and a shorter list is the start of a longer
// one. Numbers run from 0 to 9,999,999 and may repeat: 200,000 draws give about 2,000 pairs of
// equal names, so the code being timed meets duplicates.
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

struct BigProject {
    std::string host;
    std::u16string device;
    BigProject() {
        // mkdtemp writes the final name over the six X's, so the pattern has to be a writable
        // array.
        char pattern[] = "/tmp/tessel-project-bench-XXXXXX";
        host = std::string(mkdtemp(pattern)) + "/big.dsp";
        std::ofstream out(host, std::ios::binary);
        out << "# Begin Group \"Source Files\"\n";
        for (const std::u16string& name : Names(kEntries))
            out << "SOURCE=.\\" << std::string(name.begin(), name.end()) << "\n";
        out << "# End Group\n";
        device = platform::HostToDevice(host);
    }
    ~BigProject() { fs::remove_all(fs::path(host).parent_path()); }
};

// Built on the first call and shared by both .dsp benchmarks; the static's destructor deletes the
// folder at a normal exit.
BigProject& TheProject() {
    static BigProject project;
    return project;
}

void DspImport(benchmark::State& state) {
    std::size_t items = 0;
    for (auto _ : state) {
        ProjectManager project;
        project.SetProjectPath(TheProject().device);
        project.SetProjectType(u"DSP");
        if (!project.ImportDspProject())
            state.SkipWithError("the import failed");
        items = project.ItemCount();
    }
    state.counters["entries"] = static_cast<double>(items);
}
BENCHMARK(DspImport)->Unit(benchmark::kMillisecond);

void ReadBytesOnly(benchmark::State& state) {
    std::vector<char> block(1 << 16);
    for (auto _ : state) {
        platform::File file =
            platform::File::Open(TheProject().device, platform::FileAccess::Read,
                                 platform::FileShare::Read, platform::FileCreate::OpenExisting);
        std::size_t got = 0, total = 0;
        // Ends at a failed read as well as at the end of the file, where got is 0.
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
        // Built inside the loop because the insert is given the list by move, so an iteration
        // cannot reuse the last one's; copying the names is part of the time.
        std::vector<platform::TreeItemSpec> specs;
        specs.reserve(names.size());
        for (const std::u16string& name : names)
            specs.push_back({name, 2, 2, {}});
        benchmark::DoNotOptimize(tree->InsertSortedItems(group, std::move(specs)).size());
    }
}
BENCHMARK(TreeFillSorted)->Arg(20000)->Arg(kEntries)->Unit(benchmark::kMillisecond);

void TreeFillOneByOne(benchmark::State& state) {
    const std::vector<std::u16string> names = Names(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto tree = std::make_unique<platform::TreeView>();
        tree->SetRedraw(false);
        platform::TreeItem group = tree->InsertItem(u"Source Files", 0, 0);
        for (const std::u16string& name : names)
            tree->InsertItem(name, 2, 2, group, platform::TreeInsert::Sort);
        benchmark::DoNotOptimize(tree->Count());
    }
}
// With a scan of the siblings per node, n nodes cost up to n(n-1)/2 visits: about 200 million for
// 20,000 nodes, but 20 billion for 200,000.
BENCHMARK(TreeFillOneByOne)->Arg(20000)->Unit(benchmark::kMillisecond);

// ---- a project's folder scan, with links that loop and one that leads out --

struct LinkedTree {
    std::string root;
    std::u16string project;
    // Needs at least one file: App comes into being with its first subfolder, and the links and
    // the project file below are put in it.
    explicit LinkedTree(int files) {
        char pattern[] = "/tmp/tessel-scan-bench-XXXXXX";
        root = mkdtemp(pattern);
        const std::string app = root + "/App";
        for (int i = 0; i < files; ++i) {
            const std::string folder = app + "/f" + std::to_string(i / 100);
            // One folder per hundred files, made when its first file comes up: file 250 goes into
            // f2, created at i = 200.
            if (i % 100 == 0)
                fs::create_directories(folder);
            std::ofstream(folder + "/C" + std::to_string(i) + ".cs");
        }
        fs::create_directories(root + "/Outside");
        std::ofstream(root + "/Outside/Secret.cs");
        // A link's target is read relative to the folder that holds the link, so "." leads back to
        // App. With two such links, a walk that followed them blindly would find 2 extra paths at
        // depth one, 4 at depth two and 1,024 at depth ten.
        fs::create_directory_symlink(".", app + "/loop1");
        fs::create_directory_symlink(".", app + "/loop2");
        fs::create_directory_symlink("../Outside", app + "/sibling");
        std::ofstream(app + "/App.csproj") << "<Project Sdk=\"Microsoft.NET.Sdk\">\n</Project>\n";
        project = platform::HostToDevice(app + "/App.csproj");
    }
    // remove_all deletes a link itself without following it, so the loops do not trap the
    // clean-up.
    ~LinkedTree() { fs::remove_all(root); }
};

void SdkFolderScan(benchmark::State& state) {
    LinkedTree tree(static_cast<int>(state.range(0)));
    std::size_t items = 0;
    for (auto _ : state) {
        ProjectManager project;
        project.SetProjectPath(tree.project);
        project.SetProjectType(u"CSPROJ");
        if (!project.ImportXmlProject())
            state.SkipWithError("the import failed");
        items = project.ItemCount();
    }
    state.counters["entries"] = static_cast<double>(items);
}
BENCHMARK(SdkFolderScan)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// ---- selecting the deepest node of a deeply nested tree --------------------

void SelectDeepest(benchmark::State& state) {
    platform::headless::Session session;
    platform::Window owner;
    if (!owner.Create(nullptr, {0, 0, 480, 640}, platform::WINDOW_VISIBLE, u"Tessel"))
        state.SkipWithError("no owner window");
    const int depth = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto tree = std::make_unique<platform::TreeView>();
        if (!tree->CreateControl(&owner, {0, 0, 480, 600}, 1016, u"Tree1",
                                 platform::STYLE_HASBUTTONS | platform::STYLE_HASLINES |
                                     platform::STYLE_LINESATROOT))
            state.SkipWithError("no tree control");
        // From a null parent, each node goes under the one before it: a depth of 3 gives a root,
        // its child and a grandchild, and node ends as the deepest.
        platform::TreeItem node = nullptr;
        for (int i = 0; i < depth; ++i)
            node = tree->InsertItem(u"Filter", 0, 0, node);
        state.ResumeTiming();
        tree->Select(node);
        state.PauseTiming();
        benchmark::DoNotOptimize(tree->GetSelected());
        tree->Destroy();
        tree.reset();
        // The timer has to run again here, since the next iteration opens with PauseTiming, which
        // expects it running.
        state.ResumeTiming();
    }
    owner.Destroy();
}
BENCHMARK(SelectDeepest)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// ---- what a large .vcxproj with its filters costs --------------------------

struct BigVcx {
    std::string folder;
    std::u16string project;
    std::size_t bytes = 0;
    explicit BigVcx(int items) {
        char pattern[] = "/tmp/tessel-vcx-bench-XXXXXX";
        folder = mkdtemp(pattern);
        std::ofstream vcx(folder + "/Big.vcxproj", std::ios::binary);
        std::ofstream filters(folder + "/Big.vcxproj.filters", std::ios::binary);
        vcx << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Project DefaultTargets=\"Build\" "
               "xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\">\r\n  "
               "<ItemGroup>\r\n";
        filters << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Project ToolsVersion=\"4.0\" "
                   "xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\">\r\n";
        filters << "  <ItemGroup>\r\n";
        // One filter per thousand files, and one more for a remainder: 1,500 items need module0
        // and module1. An exact multiple leaves the last one empty, so 400,000 items declare
        // module0 to module400 but use them up to module399.
        for (int m = 0; m < items / 1000 + 1; ++m)
            filters << "    <Filter Include=\"Source Files\\module" << m
                    << "\">\r\n      <UniqueIdentifier>{4FC737F1-C7A5-4376-A066-2A32D752A2FF}"
                       "</UniqueIdentifier>\r\n    </Filter>\r\n";
        filters << "  </ItemGroup>\r\n  <ItemGroup>\r\n";
        for (int i = 0; i < items; ++i) {
            const std::string path =
                "src\\module" + std::to_string(i / 1000) + "\\file_" + std::to_string(i) + ".cpp";
            vcx << "    <ClCompile Include=\"" << path << "\" />\r\n";
            filters << "    <ClCompile Include=\"" << path
                    << "\">\r\n      <Filter>Source Files\\module" << i / 1000
                    << "</Filter>\r\n    </ClCompile>\r\n";
        }
        vcx << "  </ItemGroup>\r\n</Project>\r\n";
        filters << "  </ItemGroup>\r\n</Project>\r\n";
        // tellp gives the bytes written so far, so the sum is taken after the last write to both
        // streams.
        bytes = static_cast<std::size_t>(vcx.tellp() + filters.tellp());
        project = platform::HostToDevice(folder + "/Big.vcxproj");
    }
    ~BigVcx() { fs::remove_all(folder); }
};

// The first two fields of statm are the total and the resident size, both in pages. The result is
// 0 where the file cannot be opened.
long ResidentBytes() {
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// Each import runs in a child process of its own, so the peak resident size
// it reports is that of the import alone.
void VcxImportMemory(benchmark::State& state) {
    BigVcx big(static_cast<int>(state.range(0)));
    long values[3] = {0, 0, 0};  // resident before, peak, items
    for (auto _ : state) {
        int out[2];
        if (pipe(out) != 0)
            state.SkipWithError("pipe");
        const pid_t child = fork();
        if (child == 0) {
            // Sampled before the ProjectManager exists, so it records what the child took over at
            // the fork.
            long report[3] = {ResidentBytes(), 0, 0};
            ProjectManager project;
            project.SetProjectPath(big.project);
            project.SetProjectType(u"VCXPROJ");
            (void)project.ImportXmlProject();  // what it read shows in the item count reported
            rusage usage{};
            getrusage(RUSAGE_SELF, &usage);
            // Linux gives ru_maxrss in kilobytes, while report[0] is in bytes and is subtracted
            // from this value later.
            report[1] = usage.ru_maxrss * 1024;
            report[2] = static_cast<long>(project.ItemCount());
            (void)!write(out[1], report, sizeof report);
            // _exit skips the destructors of static objects. With a plain exit, the child's copy
            // of a BigProject made earlier would delete the folder that the parent still owns.
            _exit(0);
        }
        // The parent's own write end is closed before the read; otherwise a child that died
        // without writing would leave the read waiting for ever.
        close(out[1]);
        (void)!read(out[0], values, sizeof values);
        close(out[0]);
        waitpid(child, nullptr, 0);
    }
    state.counters["input_MB"] = static_cast<double>(big.bytes) / 1e6;
    // Growth over the size at the start: 50 MB before and 450 MB at the peak give 400.
    state.counters["peak_MB"] = static_cast<double>(values[1] - values[0]) / 1e6;
    state.counters["peak_per_input"] =
        static_cast<double>(values[1] - values[0]) / static_cast<double>(big.bytes);
    state.counters["entries"] = static_cast<double>(values[2]);
}
BENCHMARK(VcxImportMemory)->Arg(400000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
