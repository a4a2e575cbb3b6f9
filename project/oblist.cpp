/*
 * Stores and loads the owning object list. Transfer writes the count first, because loading needs
 * it to know how many objects follow.
 */
#include "project/oblist.h"

#include "project/archive.h"

const CRuntimeClass* CObList::Class() {
    static const CRuntimeClass cls{
        "CObList", 0, false,
        []() -> std::unique_ptr<CObject> { return std::make_unique<CObList>(); }, CObject::Class()};
    return &cls;
}

// The index must be below GetCount(); the removed object is destroyed.
void CObList::RemoveAt(std::size_t index) {
    elements_.erase(elements_.begin() + static_cast<std::ptrdiff_t>(index));
}

void CObList::Transfer(CArchive& archive) {
    if (archive.IsStoring()) {
        archive.StoreCount(static_cast<std::uint32_t>(elements_.size()));
        for (const auto& element : elements_) {
            archive.StoreObject(element.get());
        }
        return;
    }
    std::uint32_t count = archive.LoadCount();
    // Every element takes at least its two-byte tag.
    archive.Require(std::uint64_t{count} * 2);
    elements_.clear();
    // Reserved only after the Require call above, so the count is checked before it sizes memory.
    elements_.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        elements_.push_back(archive.LoadObject(nullptr));
    }
}
