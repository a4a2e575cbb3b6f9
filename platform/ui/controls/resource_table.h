#pragma once
// Resources of one kind registered by their id and looked up by it, for the
// dialog templates, menus and toolbars.

#include <map>
#include <optional>
#include <utility>

namespace platform {

template <class Resource>
class ResourceTable {
  public:
    // A later registration under the same id replaces the earlier one.
    void Register(Resource resource) {
        const int id = resource.id;
        table_[id] = std::move(resource);
    }
    std::optional<Resource> Load(int id) const {
        auto it = table_.find(id);
        if (it == table_.end()) {
            return std::nullopt;
        }
        return it->second;
    }

  private:
    std::map<int, Resource> table_;
};

}  // namespace platform
