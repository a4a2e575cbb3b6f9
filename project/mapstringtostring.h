#pragma once
// The serializable text-to-text map: a count, then key and value texts in the
// hash table's bucket order.

#include "project/object.h"
#include "project/stringmap.h"

class CMapStringToString : public CObject, public CStringMap<std::u16string> {
  public:
    CMapStringToString() = default;

    const CRuntimeClass* GetRuntimeClass() const override { return Class(); }
    void Transfer(CArchive& archive) override;
    static const CRuntimeClass* Class();
};
