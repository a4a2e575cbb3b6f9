#include "platform/ui/controls/dialog_template.h"

#include <map>

namespace platform {

namespace {

std::map<int, DialogTemplate>& Templates() {
    static std::map<int, DialogTemplate> templates;
    return templates;
}

}  // namespace

void RegisterDialogTemplate(DialogTemplate dialogTemplate) {
    const int id = dialogTemplate.id;
    Templates()[id] = std::move(dialogTemplate);
}

std::optional<DialogTemplate> LoadDialogTemplate(int id) {
    auto it = Templates().find(id);
    if (it == Templates().end()) {
        return std::nullopt;
    }
    return it->second;
}

}  // namespace platform
