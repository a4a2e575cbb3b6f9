/*
 * Drives an application in-process from script steps and records which of them fail. Run puts
 * steps in pending_ and enters the application's loop; the backend then calls Feed at a wait for
 * input, and Feed takes one step and hands it to Execute. Input steps become events queued on the
 * backend, while the expect steps compare the program's present state with the step's text or
 * numbers. Errors go through Fail into failures_, and failedInRun_ decides both Run's result and
 * whether Feed goes on. A log of drawn text is kept alongside and cut back to what is still on the
 * screen.
 */
#include "platform/backend/headless/session.h"

#include <algorithm>

#include "platform/system/codepage.h"
#include "platform/ui/gfx/png.h"

namespace platform::headless {
namespace {

// The character a key makes on a US keyboard; 0 when it makes none.
char16_t CharOfKey(int key, unsigned modifiers) {
    // With Ctrl or Alt held the combination is a command, so QueueKey sends key events and no
    // character.
    if (modifiers & (MOD_CTRL | MOD_ALT)) {
        return 0;
    }
    bool shift = (modifiers & MOD_SHIFT) != 0;
    if (key >= 'A' && key <= 'Z') {
        // Letter keys carry their capital's code, and adding 32 gives the small letter: 'A' is 65,
        // 'a' is 97.
        return static_cast<char16_t>(shift ? key : key + 32);
    }
    if (key >= '0' && key <= '9') {
        // The string is indexed by the digit, starting with the sign over 0: Shift+2 picks index
        // 2, '@'.
        return shift ? static_cast<char16_t>(u")!@#$%^&*("[key - '0']) : static_cast<char16_t>(key);
    }
    switch (key) {
        case VK_SPACE:
            return u' ';
        case VK_ENTER:
            return 13;
        case VK_TAB:
            return 9;
        case VK_BACKSPACE:
            return 8;
        case VK_ESCAPE:
            return 27;
        default:
            return 0;
    }
}

// Error messages show text in its escaped form, so a line break or tab in it is visible and the
// message stays on one line.
std::string Quote(std::u16string_view text) {
    return "\"" + EscapeForScript(text) + "\"";
}

}  // namespace

// Writes the same three escapes that UnescapeText reads, then converts to UTF-8. The break forms
// are merged: CR LF between a and b comes out as a\nb, so the result does not tell which form the
// text had.
std::string EscapeForScript(std::u16string_view text) {
    std::u16string escaped;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c == u'\r' || c == u'\n') {
            // CR LF, CR and LF all read as one line break.
            escaped += u"\\n";
            // Skips the LF of a CR LF pair, which would otherwise give a second \n.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
                ++i;
            }
        } else if (c == u'\t') {
            escaped += u"\\t";
        } else if (c == u'\\') {
            escaped += u"\\\\";
        } else {
            escaped.push_back(c);
        }
    }
    return ToUtf8(escaped);
}

// The observer's screen pointer is set before the observer is attached, since each logged entry is
// compared with it. The callbacks registered here capture this, so the session has to stay at one
// address while the application and backend can call them.
Session::Session(Size screen, int scale) : backend_(screen, scale) {
    app_ = std::make_unique<Application>(backend_);
    textLog_.screen = &app_->Screen();
    app_->SetTextObserver(&textLog_);
    backend_.SetFeeder([this] { return Feed(); });
    app_->GetAutomation().messageObservers.push_back(
        [this](std::u16string_view text) { messages_.emplace_back(text); });
    app_->SetStuckHandler([this](std::u16string_view caption) {
        if (failedInRun_) {
            return;  // the script already failed; that is why input ran out
        }
        Step at;
        at.line = currentLine_;
        at.kind = StepKind::Wait;
        Fail(at, "dialog " + Quote(caption) + " is waiting for input and no step is left");
    });
}

// The feeder is removed first because it calls back into this session. The application is
// destroyed next, while the backend it was built on and the log it points to still exist.
Session::~Session() {
    backend_.SetFeeder(nullptr);
    app_.reset();
}

void Session::Fail(const Step& step, const std::string& error) {
    std::string where = step.line > 0 ? "script:" + std::to_string(step.line) + ": " : "";
    lastError_ = where + error;
    failures_.push_back(lastError_);
    failedInRun_ = true;
}

bool Session::RunScript(std::string_view script) {
    std::vector<Step> steps;
    std::string error;
    // The whole text is parsed before anything is queued, so a mistake in the last line means that
    // no step runs. The parser's error already has its line prefix and is stored as it is.
    if (!ParseScript(script, steps, error)) {
        failures_.push_back(error);
        return false;
    }
    return Run(steps);
}

bool Session::RunWhile(std::function<void()> action, std::string_view script) {
    // The action is posted and not called, because an action that waited for input here would do
    // so before the script's steps were queued.
    App().PostCall(std::move(action));
    return RunScript(script);
}

std::string Session::FailureText() const {
    std::string all;
    for (const std::string& f : failures_) {
        all += f + "\n";
    }
    return all;
}

// Appends the steps after those left by Queue and runs the application until it returns. The
// result is true when no step failed since failedInRun_ was last cleared, which can include steps
// queued earlier.
bool Session::Run(const std::vector<Step>& steps, bool stopAtFailure) {
    // Steps queued before the program started belong to this run, and so
    // does a failure among those that ran while it started.
    if (pending_.empty()) {
        failedInRun_ = false;
        lastError_.clear();
    }
    stopAtFailure_ = stopAtFailure;
    pending_.insert(pending_.end(), steps.begin(), steps.end());
    // The loop is not entered again after a quit. The result is false even with nothing pending; a
    // failure is recorded only when a step was left out, and it names the first one.
    if (app_->QuitRequested()) {
        if (!pending_.empty()) {
            Fail(pending_.front(), std::string(StepKeyword(pending_.front().kind)) +
                                       ": the program has ended; the step did not run");
            pending_.clear();
        }
        return false;
    }
    app_->Run();
    // Steps still here were not reached before the program ended. When Feed stops because of a
    // failure it empties the queue itself, so steps dropped that way are not reported a second
    // time.
    if (!pending_.empty()) {
        Fail(pending_.front(), std::string(StepKeyword(pending_.front().kind)) +
                                   ": the program ended before this step");
        pending_.clear();
    }
    return !failedInRun_;
}

// Only stores the steps; they are fed when the application next waits for input. The failure flag
// is cleared here because Run leaves it alone while some of these steps are still pending.
void Session::Queue(const std::vector<Step>& steps, bool stopAtFailure) {
    failedInRun_ = false;
    stopAtFailure_ = stopAtFailure;
    pending_.insert(pending_.end(), steps.begin(), steps.end());
}

// A run with no new steps lets the application work until it waits for input and Feed has nothing
// to give. Steps left by Queue are run as well.
void Session::Settle() {
    Run(std::vector<Step>{});
}

// The text is copied into the entry so that it outlives the call. The serial is kept because Prune
// uses it to find out whether the entry is still shown.
void Session::TextLogger::OnTextOutput(const TextOutput& o) {
    entries.push_back({o.clip, o.origin, std::u16string(o.text), o.textColour, o.backColour,
                       o.opaque, o.target == screen, o.serial});
    // A long paint between two waits for input (a big Replace All in a
    // window that repaints) must not grow the log either.
    if (entries.size() >= pruneAt) {
        // Keeps the 256 newest entries besides those on the screen. The next limit is twice what
        // survived, so 5000 survivors put it at 10000, or at kFirstPrune if that is larger; a
        // fixed limit below the survivors would cause a sort on each output.
        Prune(256);
        pruneAt = std::max(kFirstPrune, 2 * entries.size());
    }
}

// Removes entries whose serial is no longer among the screen's text runs, except the newest
// `keep`. The order of the rest does not change.
void Session::TextLogger::Prune(std::size_t keep) {
    // Without a screen nothing can be judged as gone. The size test also keeps entries.end() -
    // keep inside the vector.
    if (screen == nullptr || entries.size() <= keep)
        return;
    std::vector<std::uint64_t> shown;
    shown.reserve(screen->Text().Runs().size());
    for (const TextRun& run : screen->Text().Runs())
        shown.push_back(run.serial);
    // binary_search needs sorted serials, and the runs are not assumed to come in that order.
    std::sort(shown.begin(), shown.end());
    // With 1000 entries and keep at 256, this points at index 744, and everything from there on
    // stays.
    const auto recent = entries.end() - static_cast<std::ptrdiff_t>(keep);
    auto out = entries.begin();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it >= recent || std::binary_search(shown.begin(), shown.end(), it->serial)) {
            // Until the first entry is dropped, out and it are the same element, and moving a
            // string onto itself could lose its text.
            if (out != it)
                *out = std::move(*it);
            ++out;
        }
    }
    entries.erase(out, entries.end());
}

// The reference is to the live log, so later drawing or pruning changes what the caller sees and
// can invalidate iterators into it.
const std::vector<Session::DrawnText>& Session::TextLog() const {
    textLog_.Prune(0);
    return textLog_.entries;
}

// Called by the backend for more input. True means that something was done or there is work to do;
// false means that this run has no more steps to give.
bool Session::Feed() {
    // The program waits for input: everything composed is on the screen.
    textLog_.Prune(0);
    // The source is asked only when the queue is empty, and not after a failure that ends the run,
    // since asking may block until another line is written.
    if (pending_.empty() && source_ && !(failedInRun_ && stopAtFailure_)) {
        std::vector<Step> more;
        if (!source_(more)) {
            // The source has ended, so it is dropped and later calls do not read from it again.
            source_ = nullptr;
            return false;
        }
        if (more.empty()) {
            return true;  // woken: the program has work of its own
        }
        pending_.insert(pending_.end(), more.begin(), more.end());
    }
    if (pending_.empty()) {
        return false;
    }
    // The stop takes effect on the call after the failing step, and the steps behind it are
    // discarded.
    if (failedInRun_ && stopAtFailure_) {
        pending_.clear();
        return false;
    }
    // The step leaves the queue before it runs. If Execute leads to another wait for input, the
    // nested call then takes the next step and not this one again.
    Step step = std::move(pending_.front());
    pending_.pop_front();
    if (step.line > 0) {
        currentLine_ = step.line;
    }
    std::string error;
    if (!Execute(step, error)) {
        // A failed step still returns true; whether the run goes on is settled by the check at the
        // next call.
        Fail(step, error);
    }
    return true;
}

// Sends what a keyboard would: modifiers down, the key, its character if it has one, key up,
// modifiers up in reverse order. For Ctrl+Shift+S that is Ctrl down, Shift down, S down, S up,
// Shift up, Ctrl up, with no character because Ctrl is held.
void Session::QueueKey(const KeyCombo& combo) {
    unsigned held = 0;
    const int mods[3][2] = {{MOD_CTRL, VK_CTRL}, {MOD_SHIFT, VK_SHIFT}, {MOD_ALT, VK_ALT}};
    for (const auto& m : mods) {
        if (combo.modifiers & static_cast<unsigned>(m[0])) {
            // The flag is added before the event is queued, so a modifier's own KeyDown already
            // reports it as held; on release it is taken off first, so its KeyUp does not.
            held |= static_cast<unsigned>(m[0]);
            backend_.Queue({InputKind::KeyDown, m[1], held});
        }
    }
    backend_.Queue({InputKind::KeyDown, combo.key, held});
    if (char16_t ch = CharOfKey(combo.key, held)) {
        InputEvent e{InputKind::Char, combo.key, held};
        e.ch = ch;
        backend_.Queue(e);
    }
    backend_.Queue({InputKind::KeyUp, combo.key, held});
    for (int i = 2; i >= 0; --i) {
        if (combo.modifiers & static_cast<unsigned>(mods[i][0])) {
            held &= ~static_cast<unsigned>(mods[i][0]);
            backend_.Queue({InputKind::KeyUp, mods[i][1], held});
        }
    }
}

void Session::QueueMouse(InputKind kind, int x, int y, unsigned modifiers) {
    // Positions are in pixels of the main window.
    Point origin;
    // The backend takes screen positions, so the first top-level window's corner is added: 10 20
    // in a window at 100,50 becomes 110,70. Without a window the numbers are used as screen
    // positions.
    if (!app_->TopLevelWindows().empty()) {
        Rect r = app_->TopLevelWindows().front()->ScreenRect();
        origin = {r.left, r.top};
    }
    InputEvent e;
    e.kind = kind;
    e.modifiers = modifiers;
    e.point = {origin.x + x, origin.y + y};
    backend_.Queue(e);
}

// Input steps only queue events and return true, so what they cause can be checked by a later step
// but not here. The other steps act or compare at once and fill `error` when they return false.
bool Session::Execute(const Step& step, std::string& error) {
    Automation& automation = app_->GetAutomation();
    switch (step.kind) {
        case StepKind::Key:
            QueueKey(step.key);
            return true;
        case StepKind::Type:
            for (char16_t c : step.text) {
                InputEvent e{InputKind::Char};
                // A line break is sent as 13, the character that CharOfKey gives for Enter. Typed
                // text makes Char events only, with no key down or up.
                e.ch = c == u'\n' ? char16_t(13) : c;
                backend_.Queue(e);
            }
            return true;
        case StepKind::Compose: {
            InputEvent e{InputKind::Composition};
            e.text = step.text;
            // The cursor is put behind the composed text, counted in UTF-16 units.
            e.cursor = static_cast<int>(step.text.size());
            backend_.Queue(e);
            return true;
        }
        case StepKind::Resize: {
            InputEvent e{InputKind::Resize};
            e.size = {step.x, step.y};
            backend_.Queue(e);
            return true;
        }
        case StepKind::Press:
            QueueMouse(InputKind::MouseDown, step.x, step.y, step.modifiers);
            return true;
        case StepKind::Move:
            QueueMouse(InputKind::MouseMove, step.x, step.y, step.modifiers);
            return true;
        case StepKind::Release:
            QueueMouse(InputKind::MouseUp, step.x, step.y, step.modifiers);
            return true;
        case StepKind::DoubleClick:
            QueueMouse(InputKind::MouseDown, step.x, step.y, step.modifiers);
            QueueMouse(InputKind::MouseUp, step.x, step.y, step.modifiers);
            // The second press of the pair is sent as DoubleClick in place of MouseDown, and it
            // has its own release.
            QueueMouse(InputKind::DoubleClick, step.x, step.y, step.modifiers);
            QueueMouse(InputKind::MouseUp, step.x, step.y, step.modifiers);
            return true;
        case StepKind::Wait:
            backend_.BeginWait(step.ms);
            return true;
        case StepKind::Menu:
            // The automation hooks may be unset, so each one is tested before it is called;
            // calling an empty std::function would throw.
            if (!automation.chooseMenuItem) {
                error = "menu: this program has no menu bar to choose " +
                        EscapeForScript(step.text) + ">" + EscapeForScript(step.item) + " from";
                return false;
            }
            if (!automation.chooseMenuItem(step.text, step.item, error)) {
                error = "menu: " + (error.empty() ? "no item " + EscapeForScript(step.text) + ">" +
                                                        EscapeForScript(step.item)
                                                  : error);
                return false;
            }
            return true;
        case StepKind::Answer: {
            std::string why;
            // A button with the given text is tried first, and the title bar is used only when
            // that fails. `why` is kept apart from `error` so that a reason from the hook does not
            // remain after the title bar's OK succeeds.
            if (automation.pressButton && automation.pressButton(step.text, why)) {
                return true;
            }
            // "OK" is also the title bar's OK button of the window that is up.
            if (step.text == u"OK") {
                Window* w = app_->ActiveWindow();
                if (w && !w->TitleOkRect().IsEmpty()) {
                    w->OnCommand(COMMAND_OK, nullptr);
                    return true;
                }
            }
            // The hook's own reason comes first. Otherwise the wording depends on whether there
            // was a hook to ask at all.
            error = "answer: " +
                    (!why.empty() ? why
                     : automation.pressButton
                         ? "no button " + Quote(step.text) + " is up"
                         : "no dialog or message box with a button " + Quote(step.text) + " is up");
            return false;
        }
        case StepKind::Set:
            if (!automation.setControlText) {
                error = "set: no dialog is up to set control " + std::to_string(step.id) + " in";
                return false;
            }
            if (!automation.setControlText(step.id, step.text, error)) {
                error = "set: " + (error.empty() ? "no control " + std::to_string(step.id) : error);
                return false;
            }
            return true;
        case StepKind::Snapshot: {
            std::string why;
            if (!WritePng(app_->ComposedScreen(), step.path, &why)) {
                error = "snapshot: cannot write " + step.path + ": " + why;
                return false;
            }
            return true;
        }
        case StepKind::ExpectCaption: {
            std::u16string caption = Caption();
            if (caption != step.text) {
                error = "expect-caption: the caption is " + Quote(caption) + ", not " +
                        Quote(step.text);
                return false;
            }
            return true;
        }
        case StepKind::ExpectTitle:
            // This is the title held by the backend, while expect-caption asks the active window
            // for its caption.
            if (backend_.Title() != step.text) {
                error = "expect-title: the window's title is " + Quote(backend_.Title()) +
                        ", not " + Quote(step.text);
                return false;
            }
            return true;
        case StepKind::ExpectMessage: {
            std::u16string text;
            if (!automation.messageBoxText || !automation.messageBoxText(text)) {
                error = "expect-message: no message box is up (expected " + Quote(step.text) + ")";
                return false;
            }
            // Line breaks compare as \n whatever the box holds.
            std::u16string normal;
            // CR LF and a lone CR both become one \n, so a box holding a, CR LF, b matches the
            // script text a\nb.
            for (size_t i = 0; i < text.size(); ++i) {
                if (text[i] == u'\r') {
                    normal.push_back(u'\n');
                    if (i + 1 < text.size() && text[i + 1] == u'\n') {
                        ++i;
                    }
                } else {
                    normal.push_back(text[i]);
                }
            }
            if (normal != step.text) {
                error = "expect-message: the message box shows " + Quote(normal) + ", not " +
                        Quote(step.text);
                return false;
            }
            return true;
        }
        case StepKind::ExpectText:
            if (!TextShown(step.text)) {
                error = "expect-text: " + Quote(step.text) + " is not on the screen";
                return false;
            }
            return true;
        case StepKind::Activate:
            backend_.Queue({InputKind::Activate});
            return true;
        case StepKind::ExpectStatus: {
            std::u16string status;
            if (!automation.statusText || !automation.statusText(status)) {
                error = "expect-status: this program shows no status line";
                return false;
            }
            if (status != step.text) {
                error = "expect-status: the status line reads " + Quote(status) + ", not " +
                        Quote(step.text);
                return false;
            }
            return true;
        }
        case StepKind::ExpectCaret: {
            int x = 0, y = 0;
            if (!automation.caretPosition || !automation.caretPosition(x, y)) {
                error = "expect-caret: this program shows no editor caret";
                return false;
            }
            if (x != step.x || y != step.y) {
                error = "expect-caret: the caret is at " + std::to_string(x) + " " +
                        std::to_string(y) + ", not " + std::to_string(step.x) + " " +
                        std::to_string(step.y);
                return false;
            }
            return true;
        }
    }
    // Each StepKind returns inside the switch, so this is reached only by a value outside the
    // enum.
    return true;
}

bool Session::Key(std::string_view combo) {
    auto parsed = ParseKeyCombo(combo);
    // A combination of modifiers alone parses with key 0 and is refused as well. The error is
    // recorded here without entering Run, so steps already queued stay queued.
    if (!parsed || parsed->key == 0) {
        lastError_ = "key: unknown key " + std::string(combo);
        failures_.push_back(lastError_);
        return false;
    }
    Step s;
    s.kind = StepKind::Key;
    s.key = *parsed;
    return Run(s);
}

bool Session::Type(std::u16string_view text) {
    Step s;
    s.kind = StepKind::Type;
    s.text = std::u16string(text);
    return Run(s);
}

// The bytes are viewed as char, which may alias any type, and converted to UTF-16 for the other
// overload.
bool Session::Type(std::u8string_view text) {
    return Type(
        FromUtf8(std::string_view(reinterpret_cast<const char*>(text.data()), text.size())));
}

namespace {
Step MouseStep(StepKind kind, int x, int y, unsigned modifiers) {
    Step s;
    s.kind = kind;
    s.x = x;
    s.y = y;
    s.modifiers = modifiers;
    return s;
}
}  // namespace

bool Session::Press(int x, int y, unsigned m) {
    return Run(MouseStep(StepKind::Press, x, y, m));
}
bool Session::Move(int x, int y, unsigned m) {
    return Run(MouseStep(StepKind::Move, x, y, m));
}
bool Session::Release(int x, int y, unsigned m) {
    return Run(MouseStep(StepKind::Release, x, y, m));
}
bool Session::Click(int x, int y, unsigned m) {
    // Both steps go into one run but are fed separately, so the application gets to wait for input
    // between the press and the release.
    return Run({MouseStep(StepKind::Press, x, y, m), MouseStep(StepKind::Release, x, y, m)});
}
bool Session::DoubleClick(int x, int y, unsigned m) {
    return Run(MouseStep(StepKind::DoubleClick, x, y, m));
}

bool Session::Drag(Point from, Point to, int steps, unsigned m) {
    std::vector<Step> all{MouseStep(StepKind::Press, from.x, from.y, m)};
    // At least one move is made even when the caller asks for zero or fewer.
    steps = std::max(steps, 1);
    for (int i = 1; i <= steps; ++i) {
        // Multiplying before dividing spreads the rounding and makes the last move land exactly on
        // `to`: from 0 to 10 in 3 steps gives 3, 6 and 10.
        all.push_back(MouseStep(StepKind::Move, from.x + (to.x - from.x) * i / steps,
                                from.y + (to.y - from.y) * i / steps, m));
    }
    all.push_back(MouseStep(StepKind::Release, to.x, to.y, m));
    return Run(all);
}

bool Session::Wait(int ms) {
    Step s;
    s.kind = StepKind::Wait;
    s.ms = ms;
    return Run(s);
}

bool Session::Menu(std::u16string_view popup, std::u16string_view item) {
    Step s;
    s.kind = StepKind::Menu;
    s.text = std::u16string(popup);
    s.item = std::u16string(item);
    return Run(s);
}

bool Session::Answer(std::u16string_view buttonText) {
    Step s;
    s.kind = StepKind::Answer;
    s.text = std::u16string(buttonText);
    return Run(s);
}

bool Session::Snapshot(const std::string& path) {
    Step s;
    s.kind = StepKind::Snapshot;
    s.path = path;
    return Run(s);
}

std::vector<TextRow> Session::DrawnTexts() const {
    return app_->Screen().Text().Rows();
}

const std::vector<TextRun>& Session::TextRuns() const {
    return app_->Screen().Text().Runs();
}

bool Session::TextShown(std::u16string_view text) const {
    return app_->Screen().Text().Contains(text);
}

// The position is passed on as it is, without the window offset that QueueMouse adds for mouse
// steps.
Colour Session::Pixel(int x, int y) const {
    return app_->ScreenColourAt({x, y});
}

// An empty result can mean no active window or one with an empty caption, and expect-caption does
// not tell them apart.
std::u16string Session::Caption() const {
    Window* w = app_->ActiveWindow();
    return w ? w->Caption() : std::u16string();
}

}  // namespace platform::headless
