#include "project/projectitem.h"

#include "project/archive.h"

namespace {

constexpr std::u16string_view kNames[] = {u"Pathname", u"Filename", u"Groupname"};

}  // namespace

const CRuntimeClass* CProjectItem::Class() {
    static const CRuntimeClass cls{
        "CProjectItem", 1, false,
        []() -> std::unique_ptr<CObject> { return std::make_unique<CProjectItem>(); },
        CObject::Class()};
    return &cls;
}

CProjectItem::CProjectItem() = default;

CProjectItem::~CProjectItem() = default;

CProjectItem::CProjectItem(const CProjectItem& other)
    : CObject(other),
      texts_{other.texts_[0], other.texts_[1], other.texts_[2]},
      present_(other.present_),
      map_(other.map_ ? std::make_unique<CMapStringToString>(*other.map_) : nullptr) {}

CProjectItem& CProjectItem::operator=(const CProjectItem& other) {
    if (this != &other) {
        for (int k = 0; k < kKeys; ++k) {
            texts_[k] = other.texts_[k];
        }
        present_ = other.present_;
        map_ = other.map_ ? std::make_unique<CMapStringToString>(*other.map_) : nullptr;
    }
    return *this;
}

void CProjectItem::Set(Key key, std::u16string text) {
    texts_[key] = std::move(text);
    present_ |= static_cast<std::uint8_t>(1u << key);
    if (map_) {
        map_->SetAt(kNames[key], texts_[key]);
    }
}

bool CProjectItem::Get(Key key, std::u16string& out) const {
    out = texts_[key];
    return (present_ & (1u << key)) != 0;
}

const CMapStringToString& CProjectItem::Properties() const {
    if (!map_) {
        // The keys in the order the setters have always been called in, so
        // the stored map is the one a map-only item made.
        map_ = std::make_unique<CMapStringToString>();
        for (int k = 0; k < kKeys; ++k) {
            if ((present_ & (1u << k)) != 0) {
                map_->SetAt(kNames[k], texts_[k]);
            }
        }
    }
    return *map_;
}

void CProjectItem::Transfer(CArchive& archive) {
    if (archive.IsStoring()) {
        // Kept afterwards: the archive knows an object stored by its address.
        archive.StoreObject(&Properties());
        return;
    }
    std::unique_ptr<CMapStringToString> map = archive.LoadObjectOf<CMapStringToString>();
    // The item's accessors rely on its map; our files never store a null one.
    if (!map) {
        CArchive::Fail(ArchiveFailure::BadClass);
    }
    present_ = 0;
    for (int k = 0; k < kKeys; ++k) {
        texts_[k].clear();
        if (map->Lookup(kNames[k], texts_[k])) {
            present_ |= static_cast<std::uint8_t>(1u << k);
        }
    }
    map_ = std::move(map);
}
