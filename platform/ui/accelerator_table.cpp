#include "platform/ui/accelerator_table.h"

#include "platform/ui/window.h"

namespace platform {

int AcceleratorTable::Lookup(int key, unsigned modifiers) const {
    for (const Accelerator& a : entries_) {
        if (a.key == key && a.modifiers == modifiers) {
            return a.command;
        }
    }
    return 0;
}

bool AcceleratorTable::Translate(const Message& message, Window& target) const {
    if (message.kind != MessageKind::KeyDown) {
        return false;
    }
    int command = Lookup(message.key, message.modifiers & (MOD_SHIFT | MOD_CTRL | MOD_ALT));
    if (command == 0) {
        return false;
    }
    // The key is consumed whether or not a handler takes the command: a
    // disabled command is ignored, it does not become typing.
    target.OnCommand(command, nullptr);
    return true;
}

}  // namespace platform
