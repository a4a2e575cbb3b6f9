// Runs one desktop project importer on arbitrary bytes, read from a scratch
// file as the program reads a real project file. TESSEL_IMPORT_KIND picks the
// importer: 0 .dsp, 1 .csproj, 2 .vbp.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "memory_bound.h"
#include "platform/system/devicepath.h"
#include "project/projectmanager.h"

#ifndef TESSEL_IMPORT_KIND
#error "TESSEL_IMPORT_KIND must be set"
#endif

namespace {

std::string g_hostPath;
std::u16string g_devicePath;

const char* FileName() {
    switch (TESSEL_IMPORT_KIND) {
        case 0:
            return "fuzz.dsp";
        case 1:
            return "fuzz.csproj";
        default:
            return "fuzz.vbp";
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string folder = (std::filesystem::temp_directory_path() / "tessel-fuzz-XXXXXX");
    if (::mkdtemp(folder.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    g_hostPath = folder + "/" + FileName();
    g_devicePath = platform::HostToDevice(g_hostPath);
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(std::filesystem::path(g_hostPath).parent_path(), ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(g_hostPath.c_str(), "wb");
    if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
        std::abort();
    }
    MemoryBound bound(size);
    ProjectManager project;
    project.SetProjectPath(g_devicePath);
    bool ok = false;
    switch (TESSEL_IMPORT_KIND) {
        case 0:
            project.SetProjectType(u"DSP");
            ok = project.ImportDspProject();
            break;
        case 1:
            project.SetProjectType(u"CSPROJ");
            ok = project.ImportXmlProject();
            break;
        default:
            project.SetProjectType(size % 2 ? u"VBP" : u"EBP");
            ok = project.ImportVbProject();
            break;
    }
    // The file is there and readable, so the import must succeed, and every
    // entry must have its three keys.
    if (!ok || !project.GetGroupStack().empty()) {
        std::abort();
    }
    bound.Check("an import");
    for (std::size_t i = 0; i < project.ItemCount(); ++i) {
        std::u16string value;
        const CProjectItem& item = project.ItemAt(i);
        if (!item.GetPathname(value) || !item.GetFilename(value) || !item.GetGroupname(value)) {
            std::abort();
        }
    }
    return 0;
}
