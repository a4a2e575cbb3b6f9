// Runs one desktop project importer on arbitrary bytes, read from a scratch
// file as the program reads a real project file. TESSEL_IMPORT_KIND picks the
// importer: 0 .dsp, 1 .csproj, 2 .vbp, 3 .vcxproj, whose input holds the
// project file and, after the first kFiltersMark, its .vcxproj.filters file.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/system/devicepath.h"
#include "platform/system/fuzz/memory_bound.h"
#include "platform/system/fuzz/scratch_file.h"
#include "project/projectmanager.h"

#ifndef TESSEL_IMPORT_KIND
#error "TESSEL_IMPORT_KIND must be set"
#endif

namespace {

std::string g_hostPath;
std::u16string g_devicePath;

using namespace std::string_view_literals;
// Zero bytes at both ends, which the mark must keep: a literal suffix, not strlen.
constexpr std::string_view kFiltersMark = "\0--filters--\0"sv;

const char* FileName() {
    switch (TESSEL_IMPORT_KIND) {
        case 0:
            return "fuzz.dsp";
        case 1:
            return "fuzz.csproj";
        case 3:
            return "fuzz.vcxproj";
        default:
            return "fuzz.vbp";
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_hostPath = MakeScratchFile(FileName());
    g_devicePath = platform::HostToDevice(g_hostPath);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string filters = g_hostPath + ".filters";
    std::remove(filters.c_str());
    if (TESSEL_IMPORT_KIND == 3) {
        if (std::size_t mark = bytes.find(kFiltersMark); mark != std::string_view::npos) {
            WriteFile(filters, bytes.substr(mark + kFiltersMark.size()));
            bytes = bytes.substr(0, mark);
        }
    }
    WriteFile(g_hostPath, bytes);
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
        case 3:
            project.SetProjectType(u"VCXPROJ");
            ok = project.ImportXmlProject();
            break;
        default:
            project.SetProjectType(size % 2 ? u"VBP" : u"EBP");
            ok = project.ImportVbProject();
            break;
    }
    // The file is there and readable, so a line-based import must succeed;
    // an XML file may be malformed. Every entry must have its three keys.
    const bool xml = TESSEL_IMPORT_KIND == 1 || TESSEL_IMPORT_KIND == 3;
    if ((!ok && !xml) || !project.GetGroupStack().empty()) {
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
