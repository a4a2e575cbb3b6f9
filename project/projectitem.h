#pragma once
// One file entry of a project: a map of named texts (Pathname, Filename,
// Groupname).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "project/mapstringtostring.h"
#include "project/object.h"

class CProjectItem : public CObject {
  public:
    CProjectItem();
    CProjectItem(const CProjectItem& other);
    CProjectItem& operator=(const CProjectItem& other);
    ~CProjectItem() override;

    const CRuntimeClass* GetRuntimeClass() const override { return Class(); }
    void Transfer(CArchive& archive) override;
    static const CRuntimeClass* Class();

    void SetPathname(std::u16string text) { Set(kPathname, std::move(text)); }
    void SetFilename(std::u16string text) { Set(kFilename, std::move(text)); }
    void SetGroupname(std::u16string text) { Set(kGroupname, std::move(text)); }
    // An absent key gives the empty text and false.
    bool GetPathname(std::u16string& out) const { return Get(kPathname, out); }
    bool GetFilename(std::u16string& out) const { return Get(kFilename, out); }
    bool GetGroupname(std::u16string& out) const { return Get(kGroupname, out); }
    std::u16string Pathname() const { return texts_[kPathname]; }
    std::u16string Filename() const { return texts_[kFilename]; }
    std::u16string Groupname() const { return texts_[kGroupname]; }

    // The map the item is stored as.
    const CMapStringToString& Properties() const;

  private:
    enum Key { kPathname, kFilename, kGroupname, kKeys };
    void Set(Key key, std::u16string text);
    bool Get(Key key, std::u16string& out) const;

    // The three texts the program uses are kept as they are, which costs a
    // fraction of a map per item (an imported project may hold millions);
    // the map is made only when the item is stored, or read from a file
    // with whatever else that holds, and then kept in step.
    std::u16string texts_[kKeys];
    std::uint8_t present_ = 0;  // a bit per key that has been set
    mutable std::unique_ptr<CMapStringToString> map_;
};
