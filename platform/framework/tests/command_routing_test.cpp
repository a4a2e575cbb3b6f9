/*
 * Tests how a command number finds its handler along a row of targets. The small classes below
 * each have a command table, and their handlers only append a text to the shared list calls, so a
 * test can see who ran. Chain lines them up as view, document, frame and application. The tests
 * run commands through RouteCommand, ask for their state with RouteUpdate, and combine both with
 * RouteEnabledCommand.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/framework/command_target.h"

using platform::CommandState;
using platform::CommandTable;
using platform::CommandTarget;

namespace {

// Shared by all handlers and tests, so it has to be cleared before each check that compares it.
std::vector<std::string> calls;

class BaseView : public CommandTarget {
  public:
    const CommandTable& Commands() const override { return ClassCommands(); }
    // Static so that a derived class can name this table as its parent; the virtual Commands then
    // gives the table of the object's real class.
    static const CommandTable& ClassCommands() {
        static const CommandTable table = CommandTable(&CommandTarget::ClassCommands())
                                              .On(100, &BaseView::Copy)
                                              .On(101, &BaseView::Paste)
                                              .OnUpdate(101, &BaseView::UpdatePaste);
        return table;
    }
    void Copy() { calls.push_back("base copy"); }
    void Paste() { calls.push_back("base paste"); }
    void UpdatePaste(CommandState& s) { s.Enable(canPaste); }
    bool canPaste = true;
};

class DerivedView : public BaseView {
  public:
    const CommandTable& Commands() const override { return ClassCommands(); }
    static const CommandTable& ClassCommands() {
        // Entry 100 hides the one in the base table. Copy is not virtual, so it is the table
        // lookup that picks the derived handler. The range hands its handler the number, as 200 to
        // 209 share one function.
        static const CommandTable table = CommandTable(&BaseView::ClassCommands())
                                              .On(100, &DerivedView::Copy)
                                              .OnRange(200, 209, &DerivedView::Recent);
        return table;
    }
    void Copy() { calls.push_back("derived copy"); }
    void Recent(std::uint32_t id) { calls.push_back("recent " + std::to_string(id)); }
};

class Doc : public CommandTarget {
  public:
    const CommandTable& Commands() const override {
        static const CommandTable table =
            CommandTable(&CommandTarget::ClassCommands()).On(100, &Doc::Copy).On(300, &Doc::Save);
        return table;
    }
    void Copy() { calls.push_back("doc copy"); }
    void Save() { calls.push_back("doc save"); }
};

class Frame : public CommandTarget {
  public:
    const CommandTable& Commands() const override {
        static const CommandTable table = CommandTable(&CommandTarget::ClassCommands())
                                              .On(300, &Frame::Save)
                                              .On(400, &Frame::Project)
                                              .OnUpdate(400, &Frame::UpdateProject);
        return table;
    }
    void Save() { calls.push_back("frame save"); }
    void Project() { calls.push_back("frame project"); }
    void UpdateProject(CommandState& s) { s.Enable(hasProject); }
    bool hasProject = false;
};

// Handles 400 as well as the frame, so a test can tell whether a command disabled by the frame
// falls through to a later target.
class App : public CommandTarget {
  public:
    const CommandTable& Commands() const override {
        static const CommandTable table =
            CommandTable(&CommandTarget::ClassCommands()).On(500, &App::Open).On(400, &App::Open);
        return table;
    }
    void Open() { calls.push_back("app open"); }
};

struct Chain {
    DerivedView view;
    Doc doc;
    Frame frame;
    App app;
    // Holds pointers to the members above in routing order. A copied Chain would still point into
    // the original, so each test builds its own.
    std::array<CommandTarget*, 4> targets{&view, &doc, &frame, &app};
};

}  // namespace

TEST(CommandRouting, FirstTableThatNamesTheCommandHandlesIt) {
    struct Case {
        std::uint32_t id;
        bool handled;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {100, true, {"derived copy"}},  // derived hides base, view before document
        {101, true, {"base paste"}},    // inherited from the base table
        {205, true, {"recent 205"}},    // a range gets the number
        {300, true, {"doc save"}},      // document before frame
        {500, true, {"app open"}},      // application last
        {999, false, {}},
    };
    for (const Case& c : cases) {
        Chain chain;
        calls.clear();
        EXPECT_EQ(platform::RouteCommand(chain.targets, c.id), c.handled) << c.id;
        EXPECT_EQ(calls, c.calls) << c.id;
    }
}

TEST(CommandRouting, NullTargetsAreSkipped) {
    Chain chain;
    // With no view in front, 100 goes to the document, the next target that names it.
    std::array<CommandTarget*, 4> noView{nullptr, &chain.doc, &chain.frame, &chain.app};
    calls.clear();
    EXPECT_TRUE(platform::RouteCommand(noView, 100));
    EXPECT_EQ(calls, std::vector<std::string>{"doc copy"});
}

TEST(CommandRouting, UpdateHandlersDecideAndDisabledCommandsDoNotRun) {
    Chain chain;
    CommandState unknown(999);
    platform::RouteUpdate(chain.targets, unknown);
    EXPECT_FALSE(unknown.Enabled());  // nobody handles it

    CommandState save(300);
    platform::RouteUpdate(chain.targets, save);
    EXPECT_TRUE(save.Enabled());  // a handler without an update handler

    // The frame's update handler disables 400 although the application could run it.
    calls.clear();
    // The frame comes before the application and its answer is final: the command is refused and
    // the application's handler stays silent.
    EXPECT_FALSE(platform::RouteEnabledCommand(chain.targets, 400));
    EXPECT_TRUE(calls.empty());
    chain.frame.hasProject = true;
    EXPECT_TRUE(platform::RouteEnabledCommand(chain.targets, 400));
    EXPECT_EQ(calls, std::vector<std::string>{"frame project"});

    // Paste is declared in the base class, so this checks that an inherited update handler also
    // blocks its command.
    chain.view.canPaste = false;
    calls.clear();
    EXPECT_FALSE(platform::RouteEnabledCommand(chain.targets, 101));
    EXPECT_TRUE(calls.empty());
}
