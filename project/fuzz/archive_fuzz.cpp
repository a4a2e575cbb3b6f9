// Loads arbitrary bytes as a project file, and as any stored object. A file
// that loads must store again and load back with the same content. (Not the
// same bytes: keys sharing a hash bucket come back in the other order.)

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/system/fuzz/memory_bound.h"
#include "project/archive.h"
#include "project/mapstringtostring.h"
#include "project/projectfile.h"

namespace {

bool SameMap(const CMapStringToString& a, const CMapStringToString& b) {
    bool same = a.GetCount() == b.GetCount();
    a.ForEach([&](const std::u16string& key, const std::u16string& value) {
        std::u16string other;
        same = same && b.Lookup(key, other) && other == value;
    });
    return same;
}

bool SameProject(const ProjectManager& a, const ProjectManager& b) {
    if (a.GetProjectPath() != b.GetProjectPath() || a.GetProjectFolder() != b.GetProjectFolder() ||
        a.ItemCount() != b.ItemCount()) {
        return false;
    }
    for (std::size_t i = 0; i < a.ItemCount(); ++i) {
        if (!SameMap(a.ItemAt(i).Properties(), b.ItemAt(i).Properties())) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);

    {
        MemoryBound bound(size);
        MemoryArchiveStream stream(bytes);
        try {
            CArchive archive(CArchive::Direction::Loading, stream);
            std::unique_ptr<CObject> object = archive.LoadObject(nullptr);
            bound.Check("an object");
        } catch (const CArchiveException&) {
        }
    }

    MemoryBound bound(size);
    std::unique_ptr<ProjectManager> project = LoadProjectBytes(bytes);
    if (!project) {
        return 0;
    }
    bound.Check("a project");
    std::string stored;
    if (!StoreProjectBytes(*project, stored)) {
        std::abort();
    }
    std::unique_ptr<ProjectManager> again = LoadProjectBytes(stored);
    if (!again || !SameProject(*project, *again)) {
        std::abort();
    }
    return 0;
}
