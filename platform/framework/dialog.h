#pragma once
// The framework's dialog class: a template dialog whose buttons and other
// commands can be bound in a command table, as any command target's.

#include "platform/framework/command_target.h"
#include "platform/ui/controls/dialog.h"

namespace platform {

class CDialog : public Dialog, public CommandTarget {
  public:
    explicit CDialog(int templateId) : Dialog(templateId) {}
    explicit CDialog(DialogTemplate dialogTemplate) : Dialog(std::move(dialogTemplate)) {}

    // The table first; OK and cancel fall back to OnOK and OnCancel.
    bool OnCommand(int command, Window* from) override;
};

}  // namespace platform
