#pragma once
// The test fixture for driving the whole program without a window system:
// a headless backend and the window system over it, plus input steps that
// run when the program waits for input, exactly as a script's do.
//
//   platform::headless::Session session;          // 480x640 screen
//   MyWindow w; w.Create(nullptr, {0, 0, 480, 640}, platform::WINDOW_VISIBLE);
//   session.Type(u8"hello");
//   session.Key("Ctrl+Shift+Left");
//   EXPECT_TRUE(session.TextShown(u"hello"));

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend/headless/headless_backend.h"
#include "platform/backend/headless/script.h"
#include "platform/ui/application.h"
#include "platform/ui/gfx/surface.h"
#include "platform/ui/gfx/text_layer.h"

namespace platform::headless {

class Session {
public:
    // `scale`: raster pixels a side per screen pixel (snapshots are that much larger).
    explicit Session(Size screen = {480, 640}, int scale = 1);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Application& App() { return *app_; }
    HeadlessBackend& Backend() { return backend_; }
    MemoryClipboard& Clipboard() { return backend_.MemoryClipboardStore(); }

    // --- input; each runs the program until it waits for input again.
    // False (with LastError) when the step could not be made or failed.
    bool Key(std::string_view combo);
    bool Type(std::u16string_view text);
    bool Type(std::u8string_view text);
    bool Press(int x, int y, unsigned modifiers = 0);
    bool Move(int x, int y, unsigned modifiers = 0);
    bool Release(int x, int y, unsigned modifiers = 0);
    bool Click(int x, int y, unsigned modifiers = 0);
    bool DoubleClick(int x, int y, unsigned modifiers = 0);
    // Press at the start, moves in `steps` equal parts, release at the end.
    bool Drag(Point from, Point to, int steps = 4, unsigned modifiers = 0);
    bool Wait(int ms);
    bool Menu(std::u16string_view popup, std::u16string_view item);
    bool Answer(std::u16string_view buttonText);

    // Steps run in order, each when the program waits for input (a dialog
    // opened by one step is answered by the next). With `stopAtFailure`
    // the rest is skipped after the first failure.
    bool Run(const std::vector<Step>& steps, bool stopAtFailure = true);
    // Queues steps without running the program yet, so that a dialog the
    // program shows while it starts is answered by the first of them.
    void Queue(const std::vector<Step>& steps, bool stopAtFailure = true);
    // Where steps come from once the queued ones have run (a script read as
    // it is written). It returns false at the end of its input, and true
    // with no steps when the wait for one was woken.
    using StepSource = std::function<bool(std::vector<Step>& steps)>;
    void SetStepSource(StepSource source) { source_ = std::move(source); }
    bool Run(const Step& step) { return Run(std::vector<Step>{step}); }
    // The steps of a script text; one that does not parse is a failure.
    bool RunScript(std::string_view script);
    // Posts `action` (code that opens a modal dialog, say) and runs the
    // script's steps while it waits for them.
    bool RunWhile(std::function<void()> action, std::string_view script);
    // Lets the program handle what it has, paint, and reach its idle point.
    void Settle();

    // --- what a person sees
    bool Snapshot(const std::string& path);
    std::vector<TextRow> DrawnTexts() const;
    // The text on the screen now, run by run, with cells and colours.
    const std::vector<TextRun>& TextRuns() const;
    // The text outputs since the last ClearTextLog whose characters are (at
    // least in part) on the screen now, in order: drawn there directly, or
    // composed in a memory surface and copied there (`onScreen` tells which).
    // What is painted over drops out, so a long scripted run holds no more
    // than a screen shows.
    struct DrawnText {
        Rect clip;
        Point origin;
        std::u16string text;
        Colour textColour = 0;
        Colour backColour = 0;
        bool opaque = true;
        bool onScreen = true;
        std::uint64_t serial = 0;  // of the output (TextRun::serial)
    };
    const std::vector<DrawnText>& TextLog() const;
    void ClearTextLog() { textLog_.entries.clear(); }
    bool TextShown(std::u16string_view text) const;
    Colour Pixel(int x, int y) const;
    std::u16string Caption() const;  // of the active top-level window
    // Message boxes shown so far (their texts, in order).
    const std::vector<std::u16string>& Messages() const { return messages_; }

    // --- results
    const std::vector<std::string>& Failures() const { return failures_; }
    // The failures one a line, for a test's message.
    std::string FailureText() const;
    const std::string& LastError() const { return lastError_; }
    bool ProgramEnded() const { return app_->QuitRequested(); }
    void ClearFailures() { failures_.clear(); }
    // Where steps made in code report their line (scripts set their own).
    int CurrentLine() const { return currentLine_; }

private:
    bool Feed();
    bool Execute(const Step& step, std::string& error);
    void QueueKey(const KeyCombo& combo);
    void QueueMouse(InputKind kind, int x, int y, unsigned modifiers);
    void Fail(const Step& step, const std::string& error);

    HeadlessBackend backend_;
    std::unique_ptr<Application> app_;
    std::deque<Step> pending_;
    StepSource source_;
    bool stopAtFailure_ = true;
    bool failedInRun_ = false;
    int currentLine_ = 0;
    std::vector<std::string> failures_;
    std::string lastError_;
    std::vector<std::u16string> messages_;
    struct TextLogger : TextObserver {
        const Bitmap* screen = nullptr;
        std::vector<DrawnText> entries;
        std::size_t pruneAt = kFirstPrune;
        void OnTextOutput(const TextOutput& o) override;
        // Drops the entries none of whose characters are on the screen,
        // except the newest `keep` (composed in memory, perhaps not copied yet).
        void Prune(std::size_t keep);
        static constexpr std::size_t kFirstPrune = 4096;
    };
    mutable TextLogger textLog_;
};

// "Text\nmore" with line breaks, tabs and backslashes written as escapes,
// as scripts write them. UTF-8.
std::string EscapeForScript(std::u16string_view text);

}  // namespace platform::headless
