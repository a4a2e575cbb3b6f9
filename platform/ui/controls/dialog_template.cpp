/*
 * Keeps dialog templates in one table shared by the program, made on the first call and reached
 * only through the two functions here.
 */
#include "platform/ui/controls/dialog_template.h"

#include "platform/ui/controls/resource_table.h"

namespace platform {

namespace {

ResourceTable<DialogTemplate>& Templates() {
    static ResourceTable<DialogTemplate> templates;
    return templates;
}

}  // namespace

void RegisterDialogTemplate(DialogTemplate dialogTemplate) {
    Templates().Register(std::move(dialogTemplate));
}

std::optional<DialogTemplate> LoadDialogTemplate(int id) {
    return Templates().Load(id);
}

}  // namespace platform
