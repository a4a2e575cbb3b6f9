#pragma once
// A list of objects that owns its elements, stored as a count and one object
// reference per element.

#include <cstddef>
#include <memory>
#include <vector>

#include "project/object.h"

class CObList : public CObject {
  public:
    CObList() = default;

    const CRuntimeClass* GetRuntimeClass() const override { return Class(); }
    void Transfer(CArchive& archive) override;
    static const CRuntimeClass* Class();

    std::size_t GetCount() const { return elements_.size(); }
    bool IsEmpty() const { return elements_.empty(); }
    CObject* GetAt(std::size_t index) const { return elements_[index].get(); }
    void AddTail(std::unique_ptr<CObject> element) { elements_.push_back(std::move(element)); }
    void RemoveAt(std::size_t index);
    void RemoveAll() { elements_.clear(); }

    auto begin() const { return elements_.begin(); }
    auto end() const { return elements_.end(); }

  private:
    std::vector<std::unique_ptr<CObject>> elements_;
};
