// Each role of the window system built alone, on the headless backend, with no
// Application, no loop and no painting: what a role does must not need the others above it.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/backend/headless/headless_backend.h"
#include "platform/ui/caret.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/gfx/surface.h"
#include "platform/ui/host_title.h"
#include "platform/ui/input_router.h"
#include "platform/ui/keys.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/screen.h"
#include "platform/ui/wait_cursor.h"
#include "platform/ui/window_registry.h"

namespace platform::headless {
namespace {

// A window that is only registered (never created): enough for the roles
// that find windows by id and call their handlers.
struct Noted : Window {
    // While this is null the handlers record nothing, so a window can be called before SetUp has
    // wired it.
    std::vector<std::string>* log = nullptr;
    std::string name;
    void Note(const std::string& what) {
        if (log) {
            log->push_back(name + " " + what);
        }
    }
    void OnFocusLost(Window*) override { Note("lost"); }
    void OnFocusGained(Window*) override { Note("gained"); }
    void OnTimer(int id) override { Note("timer " + std::to_string(id)); }
    bool OnCommand(int command, Window*) override {
        Note("command " + std::to_string(command));
        return true;
    }
};

// The windows outlive the registry, which lets go of them when it ends.
struct Roles : ::testing::Test {
    // Declared first, so it is destroyed last and the windows' handlers can write to it until they
    // are gone.
    std::vector<std::string> log;
    Noted a, b, c;
    HeadlessBackend backend{{100, 50}};
    Screen screen{backend.ScreenSize()};
    WindowRegistry registry{screen};

    void SetUp() override {
        for (auto [w, name] : {std::pair{&a, "a"}, {&b, "b"}, {&c, "c"}}) {
            w->log = &log;
            w->name = name;
        }
    }
};

TEST_F(Roles, RegistryKeepsIdsZOrderFocusAndCaptureWithoutPainting) {
    WindowId ia = registry.Register(a, nullptr);
    WindowId ib = registry.Register(b, nullptr);
    EXPECT_NE(ia, ib);
    EXPECT_EQ(registry.Find(ia), &a);
    EXPECT_EQ(registry.Find(0), nullptr);
    // The list runs from the bottom up: the window registered last is on top and at the end.
    EXPECT_EQ(registry.TopLevelWindows(), (std::vector<Window*>{&a, &b}));
    // The result tells whether the order changed.
    EXPECT_FALSE(registry.BringToTop(b)) << "b is on top already";
    EXPECT_TRUE(registry.BringToTop(a));
    EXPECT_EQ(registry.TopLevelWindows(), (std::vector<Window*>{&b, &a}));

    registry.SetFocus(&a);
    registry.SetFocus(&b);
    registry.SetFocus(nullptr);
    // When focus passes from a to b, the loser is told before the gainer; giving it to none tells
    // only the loser.
    EXPECT_EQ(log, (std::vector<std::string>{"a gained", "a lost", "b gained", "b lost"}));

    registry.SetFocus(&a);
    registry.SetCapture(&a);
    // Unregistering has to clear focus and capture too, as both point to the window and would
    // outlive it.
    registry.Unregister(a);
    EXPECT_FALSE(a.Exists());
    EXPECT_EQ(registry.Find(ia), nullptr);
    EXPECT_EQ(registry.Focus(), nullptr) << "a window that goes keeps no focus";
    EXPECT_EQ(registry.Capture(), nullptr);
    EXPECT_EQ(registry.TopLevelWindows(), (std::vector<Window*>{&b}));
    EXPECT_EQ(registry.ActiveWindow(), nullptr) << "nothing is shown";
}

TEST_F(Roles, CaretBlinksOnTheClockAndObeysOnlyItsOwner) {
    std::int64_t now = 1000;
    // The clock reads `now` by reference, so the test moves time by assignment and never sleeps.
    Caret caret(registry, [&now] { return now; });
    caret.SetPos({5, 5});
    EXPECT_EQ(caret.Pos(), (Point{0, 0})) << "no caret, nothing to move";
    registry.Register(a, nullptr);
    registry.Register(b, nullptr);

    caret.Create(a, 2, 10);
    EXPECT_EQ(caret.Owner(), &a);
    EXPECT_EQ(caret.NextBlink(), 1000 + Caret::kBlinkMs);
    now = 1200;
    caret.Show();
    EXPECT_EQ(caret.NextBlink(), 1200 + Caret::kBlinkMs) << "shown anew, shown whole";
    // Showing at 1200 restarted the interval. These two times stand either side of its end while
    // kBlinkMs is 500: at 1699 nothing is due, at 1700 the caret goes off.
    caret.BlinkIfDue(1699);
    EXPECT_TRUE(caret.BlinkOn());
    caret.BlinkIfDue(1700);
    EXPECT_FALSE(caret.BlinkOn());
    now = 1800;
    caret.SetPos({3, 4});
    EXPECT_TRUE(caret.BlinkOn()) << "a caret that moves shows at once";
    EXPECT_EQ(caret.Pos(), (Point{3, 4}));
    EXPECT_EQ(caret.NextBlink(), 1800 + Caret::kBlinkMs);

    // Hiding for b does nothing. Had it worked, the Show below would have started anew with the
    // blink on, as at 1200, and the check after it would fail.
    caret.Hide(b);
    caret.BlinkIfDue(1800 + Caret::kBlinkMs);
    caret.Show();  // already shown: the blink goes on where it was
    EXPECT_FALSE(caret.BlinkOn()) << "b does not own the caret, so it did not hide it";
    // The caret is shown and has an owner, but the owner is only registered, so there is nowhere
    // to draw it.
    EXPECT_FALSE(caret.Visible()) << "its owner is not shown";
    EXPECT_TRUE(caret.ScreenRect().IsEmpty());
    caret.Destroy();
    EXPECT_EQ(caret.Owner(), nullptr);
}

TEST_F(Roles, QueueDeliversInOrderAndDropsWhatIsForAWindowThatWent) {
    MessageQueue queue(registry);
    WindowId ia = registry.Register(a, nullptr);
    WindowId ib = registry.Register(b, nullptr);
    Message command;
    command.kind = MessageKind::Command;
    command.id = 7;
    queue.Post(ia, command);
    queue.PostCall([this] { log.push_back("call"); });
    queue.Post(ib, command);
    // b goes after its command was posted and before it is dispatched, so the message finds no
    // window by its id and is dropped.
    registry.Unregister(b);
    std::thread other([&queue, this] {
        queue.PostFromAnyThread([this] { log.push_back("from another thread"); });
    });
    // Joined first, so the foreign call is certainly waiting when TakeForeign runs. The call
    // itself runs in DispatchNext on this thread, so the log needs no lock.
    other.join();
    EXPECT_TRUE(queue.DispatchNext());
    queue.TakeForeign();  // after what was posted before it
    while (queue.DispatchNext()) {
    }
    EXPECT_EQ(log, (std::vector<std::string>{"a command 7", "call", "from another thread"}));
}

TEST_F(Roles, TimersFireMostOverdueFirstAndALateOneOnce) {
    MessageQueue queue(registry);
    WindowId ia = registry.Register(a, nullptr);
    WindowId ib = registry.Register(b, nullptr);
    EXPECT_EQ(queue.NextTimerDue(), -1);
    // The arguments after the window and timer id are the period and the present time, so these
    // fall due at 100, 30 and 1.
    queue.SetTimer(ia, 1, 100, 0);
    queue.SetTimer(ib, 2, 30, 0);
    queue.SetTimer(ia, 3, 0, 0);  // taken as 1 ms
    EXPECT_EQ(queue.NextTimerDue(), 1);
    EXPECT_TRUE(queue.KillTimer(ia, 3));
    EXPECT_FALSE(queue.KillTimer(ia, 3));
    // With timer 3 gone the earliest is due at 30, so 29 is just too soon.
    EXPECT_FALSE(queue.FireDueTimer(29));
    // At 1000 both are long overdue: b's (due at 30) goes first, and each
    // fires once, not once for every period it missed.
    EXPECT_TRUE(queue.FireDueTimer(1000));
    EXPECT_TRUE(queue.FireDueTimer(1000));
    EXPECT_FALSE(queue.FireDueTimer(1000));
    EXPECT_EQ(log, (std::vector<std::string>{"b timer 2", "a timer 1"}));
    // The next due time counts from the firing, not from the missed one: 1000 + 30 for b and 1000
    // + 100 for a.
    EXPECT_EQ(queue.NextTimerDue(), 1030);
    queue.ForgetWindow(ib);
    EXPECT_FALSE(queue.HasTimer(ib, 2));
    EXPECT_TRUE(queue.HasTimer(ia, 1));
    EXPECT_EQ(queue.NextTimerDue(), 1100);
}

TEST_F(Roles, InputRouterTracksModifiersAndPointerWithNoWindowToTake) {
    InputRouter input(registry, [] { return std::int64_t{0}; });
    InputEvent shift;
    shift.kind = InputKind::KeyDown;
    shift.key = VK_SHIFT;
    input.HandleKey(shift);
    EXPECT_TRUE(input.IsKeyDown(VK_SHIFT));
    EXPECT_FALSE(input.IsKeyDown(VK_CTRL));
    shift.kind = InputKind::KeyUp;
    shift.modifiers = MOD_SHIFT;  // as held when the key went up
    input.HandleKey(shift);
    // The key that went up wins over the modifiers sent with it, which still hold Shift.
    EXPECT_FALSE(input.IsKeyDown(VK_SHIFT));
    EXPECT_EQ(input.KeySequence(), 2u);

    InputEvent press;
    press.kind = InputKind::MouseDown;
    press.point = {12, 8};
    // No window is registered, so nobody takes the press; the button and the position are tracked
    // all the same.
    input.HandleMouse(press);
    EXPECT_TRUE(input.IsMouseButtonDown());
    EXPECT_EQ(input.MousePosition(), (Point{12, 8}));
    press.kind = InputKind::MouseUp;
    input.HandleMouse(press);
    EXPECT_FALSE(input.IsMouseButtonDown());
    EXPECT_EQ(input.NextRepeat(), -1) << "nothing held on a frame";
}

TEST_F(Roles, ScreenShowsOnlyWhatChangedWithTheCaretAsAChange) {
    EXPECT_EQ(screen.Changed(), screen.Bounds()) << "a new screen is shown whole";
    screen.Present(backend, {});
    EXPECT_EQ(backend.Presents(), 1);
    screen.Present(backend, {});
    EXPECT_EQ(backend.Presents(), 1) << "nothing changed, nothing shown";
    // Nothing was marked changed; the caret rectangle alone differs from that of the last Present,
    // which is enough to show again.
    screen.Present(backend, {1, 1, 3, 9});
    EXPECT_EQ(backend.Presents(), 2) << "the caret appeared";
    screen.Present(backend, {1, 1, 3, 9});
    EXPECT_EQ(backend.Presents(), 2);
    screen.MarkChanged({0, 0, 4, 4});
    screen.MarkChanged({10, 10, 12, 12});
    // Changes are kept as one bounding rectangle, so the gap between the two marks is included.
    EXPECT_EQ(screen.Changed(), (Rect{0, 0, 12, 12}));

    ASSERT_TRUE(screen.Resize({20, 10}));
    Surface(screen.Pixels()).FillRect(screen.Bounds(), Rgb(10, 20, 30));
    Rect caret{2, 2, 4, 4};
    // Inside the caret each channel is 255 minus its value: 255 - 10 = 245, 255 - 20 = 235, 255 -
    // 30 = 225.
    EXPECT_EQ(screen.ColourAt({2, 2}, caret), Rgb(245, 235, 225));
    EXPECT_EQ(screen.ColourAt({5, 5}, caret), Rgb(10, 20, 30));
    EXPECT_EQ(screen.ColourAt({20, 0}, caret), kNoColour);
    Bitmap shown = screen.Composed(caret);
    EXPECT_EQ(shown.ColourAt(3, 3), Rgb(245, 235, 225));
    EXPECT_EQ(screen.Pixels().ColourAt(3, 3), Rgb(10, 20, 30)) << "the caret is not painted in";
    EXPECT_TRUE(screen.Resize({40, 30}));
    EXPECT_EQ(screen.Dimensions(), (Size{40, 30}));
}

TEST_F(Roles, ClipboardWritesOnlyWhileOpenAndForgetsAnOwnerThatWent) {
    Clipboard clipboard(backend.Clipboard());
    WindowId ia = registry.Register(a, nullptr);
    EXPECT_FALSE(clipboard.SetUnicodeText(u"x"));
    EXPECT_FALSE(clipboard.Close());
    ASSERT_TRUE(clipboard.Open(&a));
    EXPECT_FALSE(clipboard.Open(&a)) << "one opener at a time";
    EXPECT_EQ(clipboard.Owner(), ia);
    EXPECT_TRUE(clipboard.Empty());
    EXPECT_TRUE(clipboard.SetUnicodeText(u"text"));
    std::u16string got;
    EXPECT_TRUE(clipboard.GetUnicodeText(got));
    EXPECT_EQ(got, u"text");
    // Forgets the owner and nothing else: the clipboard stays open, so Close still succeeds, and
    // the text stays in it.
    clipboard.ForgetWindow(ia);
    EXPECT_EQ(clipboard.Owner(), 0u);
    EXPECT_TRUE(clipboard.Close());
    EXPECT_TRUE(clipboard.HasUnicodeText()) << "asking needs no opening";
    EXPECT_FALSE(clipboard.GetUnicodeText(got));
}

TEST_F(Roles, WaitCursorNestsAndTheArrowComesBackAtTheEnd) {
    {
        // The inner scope ends the state while a wait is running, so its destructor is what puts
        // the arrow back.
        WaitCursorState wait(backend);
        wait.Begin();
        wait.Begin();
        wait.End();
        EXPECT_TRUE(wait.Shown());
        EXPECT_EQ(backend.Cursor(), CursorShape::Wait);
        wait.End();
        wait.End();  // one end too many changes nothing
        EXPECT_EQ(backend.Cursor(), CursorShape::Arrow);
        wait.Begin();
    }
    EXPECT_EQ(backend.Cursor(), CursorShape::Arrow) << "a wait left running ends with the program";
}

TEST_F(Roles, HostTitleWordsTheCaptionOnTop) {
    HostTitle title(backend);
    title.Update(u"Main");
    EXPECT_EQ(backend.Title(), u"Main");
    // Used from the next Update on; an empty caption reaches it too and gives the program's name
    // alone.
    title.SetFormat([](std::u16string_view caption) {
        return caption.empty() ? std::u16string(u"Tessel") : std::u16string(caption) + u" - Tessel";
    });
    title.Update(u"a.cpp");
    EXPECT_EQ(backend.Title(), u"a.cpp - Tessel");
    EXPECT_EQ(title.Title(), u"a.cpp - Tessel");
    title.Update(u"");
    EXPECT_EQ(backend.Title(), u"Tessel");
}

}  // namespace
}  // namespace platform::headless
