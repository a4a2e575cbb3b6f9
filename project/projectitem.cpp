/*
 * Implements the project item on top of one owned text map. Copies duplicate that map, lookups go
 * through Get, and Transfer hands the whole map to the archive as an object of its own.
 */
#include "project/projectitem.h"

#include "project/archive.h"

const CRuntimeClass* CProjectItem::Class() {
    static const CRuntimeClass cls{
        "CProjectItem", 1, false,
        []() -> std::unique_ptr<CObject> { return std::make_unique<CProjectItem>(); },
        CObject::Class()};
    return &cls;
}

CProjectItem::CProjectItem() : map_(std::make_unique<CMapStringToString>()) {}

// Clones the map, so changing one item's texts leaves the other's alone.
CProjectItem::CProjectItem(const CProjectItem& other)
    : CObject(other), map_(std::make_unique<CMapStringToString>(*other.map_)) {}

CProjectItem& CProjectItem::operator=(const CProjectItem& other) {
    if (this != &other) {
        map_ = std::make_unique<CMapStringToString>(*other.map_);
    }
    return *this;
}

bool CProjectItem::Get(std::u16string_view key, std::u16string& out) const {
    if (map_->Lookup(key, out)) {
        return true;
    }
    // Cleared so that a text left in the caller's variable is not taken for this item's.
    out.clear();
    return false;
}

std::u16string CProjectItem::Pathname() const {
    std::u16string text;
    GetPathname(text);
    return text;
}

std::u16string CProjectItem::Filename() const {
    std::u16string text;
    GetFilename(text);
    return text;
}

std::u16string CProjectItem::Groupname() const {
    std::u16string text;
    GetGroupname(text);
    return text;
}

void CProjectItem::Transfer(CArchive& archive) {
    if (archive.IsStoring()) {
        archive.StoreObject(map_.get());
        return;
    }
    // Loaded into a local first: if loading throws, the item keeps its old map.
    std::unique_ptr<CMapStringToString> map = archive.LoadObjectOf<CMapStringToString>();
    // The item's accessors rely on its map; our files never store a null one.
    if (!map) {
        CArchive::Fail(ArchiveFailure::BadClass);
    }
    map_ = std::move(map);
}
