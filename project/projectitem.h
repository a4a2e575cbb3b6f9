/*
 * Setters and getters reach the texts through fixed keys in one map, and that map is also what
 * gets stored. A key's spelling must therefore agree between its setter, its getter and existing
 * files.
 */
#pragma once
// One file entry of a project: a map of named texts (Pathname, Filename,
// Groupname).

#include <memory>
#include <string>
#include <string_view>

#include "project/mapstringtostring.h"
#include "project/object.h"

class CProjectItem : public CObject {
  public:
    CProjectItem();
    // Declaring the copy operations suppresses the implicit moves, so moving an item copies it and
    // its source keeps a map.
    CProjectItem(const CProjectItem& other);
    CProjectItem& operator=(const CProjectItem& other);

    const CRuntimeClass* GetRuntimeClass() const override { return Class(); }
    void Transfer(CArchive& archive) override;
    static const CRuntimeClass* Class();

    void SetPathname(std::u16string_view text) { map_->SetAt(u"Pathname", std::u16string(text)); }
    void SetFilename(std::u16string_view text) { map_->SetAt(u"Filename", std::u16string(text)); }
    void SetGroupname(std::u16string_view text) { map_->SetAt(u"Groupname", std::u16string(text)); }
    // An absent key gives the empty text and false.
    bool GetPathname(std::u16string& out) const { return Get(u"Pathname", out); }
    bool GetFilename(std::u16string& out) const { return Get(u"Filename", out); }
    bool GetGroupname(std::u16string& out) const { return Get(u"Groupname", out); }
    std::u16string Pathname() const;
    std::u16string Filename() const;
    std::u16string Groupname() const;

    // The reference ends when the item is assigned to or loaded, since both replace the map.
    const CMapStringToString& Properties() const { return *map_; }

  private:
    bool Get(std::u16string_view key, std::u16string& out) const;

    std::unique_ptr<CMapStringToString> map_;
};
