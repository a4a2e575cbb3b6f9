#pragma once
// Command tables and routing. Each class that handles commands keeps one static
// table, chained to its base class's table; a lookup walks from the most
// derived table to the base, so a derived class's entry hides its base's.
// Commands travel along a chain of targets (view, document, frame,
// application); the first target whose tables name the command handles it.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace platform {

class CommandTarget;

// What an update handler decides for one menu item, button or accelerator.
class CommandState {
  public:
    explicit CommandState(std::uint32_t id) : id_(id) {}
    std::uint32_t Id() const { return id_; }
    void Enable(bool on = true) { enabled_ = on; }
    void SetCheck(bool on = true) { checked_ = on; }
    bool Enabled() const { return enabled_; }
    bool Checked() const { return checked_; }

  private:
    std::uint32_t id_;
    bool enabled_ = true;
    bool checked_ = false;
};

class CommandTable {
  public:
    using Handler = std::function<void(CommandTarget&, std::uint32_t id)>;
    using UpdateHandler = std::function<void(CommandTarget&, CommandState&)>;

    struct Entry {
        std::uint32_t first = 0;
        std::uint32_t last = 0;
        Handler handler;       // empty for an update-only entry
        UpdateHandler update;  // empty for a command-only entry
    };

    explicit CommandTable(const CommandTable* base = nullptr) : base_(base) {}

    // A handler for one command.
    template <class T>
    CommandTable& On(std::uint32_t id, void (T::*fn)()) {
        return Add(id, id, [fn](CommandTarget& t, std::uint32_t) { (static_cast<T&>(t).*fn)(); },
                   {});
    }
    // A handler for a range of commands; it receives the command's number.
    template <class T>
    CommandTable& OnRange(std::uint32_t first, std::uint32_t last, void (T::*fn)(std::uint32_t)) {
        return Add(first, last,
                   [fn](CommandTarget& t, std::uint32_t id) { (static_cast<T&>(t).*fn)(id); }, {});
    }
    template <class T>
    CommandTable& OnUpdate(std::uint32_t id, void (T::*fn)(CommandState&)) {
        return OnUpdateRange(id, id, fn);
    }
    template <class T>
    CommandTable& OnUpdateRange(std::uint32_t first, std::uint32_t last,
                                void (T::*fn)(CommandState&)) {
        return Add(first, last, {},
                   [fn](CommandTarget& t, CommandState& s) { (static_cast<T&>(t).*fn)(s); });
    }
    CommandTable& Add(std::uint32_t first, std::uint32_t last, Handler handler,
                      UpdateHandler update);

    // The first entry, this table before its bases, with a command handler for id.
    const Entry* FindHandler(std::uint32_t id) const;
    // Likewise for an update handler.
    const Entry* FindUpdate(std::uint32_t id) const;

  private:
    const CommandTable* base_;
    std::vector<Entry> entries_;
};

class CommandTarget {
  public:
    virtual ~CommandTarget() = default;

    // The table of the most derived class. A class with commands overrides it
    // to return its own static table, built on its base's ClassCommands().
    virtual const CommandTable& Commands() const { return ClassCommands(); }
    static const CommandTable& ClassCommands();

    // Runs this target's handler for id; false when its tables do not name it.
    bool RunCommand(std::uint32_t id);
    // Runs this target's update handler; false when it has none for id.
    bool RunUpdate(CommandState& state);
    bool HandlesCommand(std::uint32_t id) const;
};

// Routing along a chain of targets, first to last (null targets are skipped).
// Update: the first target with an update handler decides; without one the
// command is enabled exactly when some target has a handler for it.
void RouteUpdate(std::span<CommandTarget* const> chain, CommandState& state);
// Runs the first handler for id; false when no target names it.
bool RouteCommand(std::span<CommandTarget* const> chain, std::uint32_t id);
// What a menu item or accelerator does: update first, then run the command
// only when it is enabled. Returns true when the command ran.
bool RouteEnabledCommand(std::span<CommandTarget* const> chain, std::uint32_t id);

}  // namespace platform
