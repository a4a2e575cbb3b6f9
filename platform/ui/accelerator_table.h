#pragma once
// Accelerator tables: key + modifiers -> command. A window offers key-down
// messages to its table from PreTranslateMessage; the focused window's
// handler runs before its parents', so a view's table wins over the frame's.

#include <vector>

#include "platform/ui/keys.h"
#include "platform/ui/message.h"

namespace platform {

class Window;

struct Accelerator {
    int key = 0;
    unsigned modifiers = 0;  // exactly these must be held
    int command = 0;
};

class AcceleratorTable {
public:
    AcceleratorTable() = default;
    explicit AcceleratorTable(std::vector<Accelerator> entries) : entries_(std::move(entries)) {}

    void Add(const Accelerator& a) { entries_.push_back(a); }
    bool IsEmpty() const { return entries_.empty(); }
    const std::vector<Accelerator>& Entries() const { return entries_; }
    // The command bound to a key, 0 when none (the first entry wins).
    int Lookup(int key, unsigned modifiers) const;
    // For a key-down message bound in the table, sends the command to
    // `target` and returns true. Other messages are left alone.
    bool Translate(const Message& message, Window& target) const;

private:
    std::vector<Accelerator> entries_;
};

}  // namespace platform
