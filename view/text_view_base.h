#pragma once
// What the text view is built on: a window that is also a command target,
// with the framework's initial-update step.

#include "platform/framework/command_target.h"
#include "platform/ui/window.h"

class TextViewBase : public platform::Window, public platform::CommandTarget {
public:
    // Run once the view is bound to its document.
    virtual void OnInitialUpdate() {}
};
