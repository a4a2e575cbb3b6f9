/*
 * Tries positive command numbers in the dialog's own tables before the base class's handling.
 */
#include "platform/framework/dialog.h"

namespace platform {

bool CDialog::OnCommand(int command, Window* from) {
    if (command > 0 && RunCommand(static_cast<std::uint32_t>(command))) {
        return true;
    }
    return Dialog::OnCommand(command, from);
}

}  // namespace platform
