/*
 * Looks up command numbers in chained tables and routes them along a chain of targets. RunCommand
 * and RunUpdate search a single target's tables, starting from what the virtual Commands()
 * returns; the Route functions try the targets in order until one accepts.
 */
#include "platform/framework/command_target.h"

#include <utility>

namespace platform {

CommandTable& CommandTable::Add(std::uint32_t first, std::uint32_t last, Handler handler,
                                UpdateHandler update) {
    entries_.push_back(Entry{first, last, std::move(handler), std::move(update)});
    return *this;
}

const CommandTable::Entry* CommandTable::FindHandler(std::uint32_t id) const {
    for (const CommandTable* t = this; t != nullptr; t = t->base_) {
        for (const Entry& e : t->entries_) {
            // Both ends of the range are included. Entries without a handler are passed over, so a
            // derived class's update-only entry does not hide its base's handler.
            if (e.handler && id >= e.first && id <= e.last) {
                return &e;
            }
        }
    }
    return nullptr;
}

const CommandTable::Entry* CommandTable::FindUpdate(std::uint32_t id) const {
    for (const CommandTable* t = this; t != nullptr; t = t->base_) {
        for (const Entry& e : t->entries_) {
            if (e.update && id >= e.first && id <= e.last) {
                return &e;
            }
        }
    }
    return nullptr;
}

const CommandTable& CommandTarget::ClassCommands() {
    // Built on the first call, so tables set up during static initialization can already chain to
    // it.
    static const CommandTable empty;
    return empty;
}

bool CommandTarget::RunCommand(std::uint32_t id) {
    const CommandTable::Entry* e = Commands().FindHandler(id);
    if (e == nullptr) {
        return false;
    }
    e->handler(*this, id);
    return true;
}

bool CommandTarget::RunUpdate(CommandState& state) {
    const CommandTable::Entry* e = Commands().FindUpdate(state.Id());
    if (e == nullptr) {
        return false;
    }
    e->update(*this, state);
    return true;
}

bool CommandTarget::HandlesCommand(std::uint32_t id) const {
    return Commands().FindHandler(id) != nullptr;
}

void RouteUpdate(std::span<CommandTarget* const> chain, CommandState& state) {
    for (CommandTarget* t : chain) {
        if (t != nullptr && t->RunUpdate(state)) {
            return;
        }
    }
    // Reached only when no target has an update handler; one that disables the command also ends
    // the search above.
    bool handled = false;
    for (CommandTarget* t : chain) {
        if (t != nullptr && t->HandlesCommand(state.Id())) {
            handled = true;
            break;
        }
    }
    state.Enable(handled);
}

bool RouteCommand(std::span<CommandTarget* const> chain, std::uint32_t id) {
    for (CommandTarget* t : chain) {
        if (t != nullptr && t->RunCommand(id)) {
            return true;
        }
    }
    return false;
}

bool RouteEnabledCommand(std::span<CommandTarget* const> chain, std::uint32_t id) {
    // The state starts enabled, so an update handler that only sets the check mark leaves the
    // command runnable.
    CommandState state(id);
    RouteUpdate(chain, state);
    if (!state.Enabled()) {
        return false;
    }
    return RouteCommand(chain, id);
}

}  // namespace platform
