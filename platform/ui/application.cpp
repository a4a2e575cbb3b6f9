#include "platform/ui/application.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>

#include "platform/ui/gfx/colour.h"
#include "platform/ui/gfx/font.h"
#include "platform/ui/gfx/surface.h"
#include "platform/ui/keys.h"

namespace platform {
namespace {

Application* g_current = nullptr;

constexpr int kCaretBlinkMs = 500;
constexpr int kRepeatDelayMs = 400;
constexpr int kRepeatMs = 100;

unsigned ModifierOfKey(int key) {
    switch (key) {
        case VK_SHIFT:
            return MOD_SHIFT;
        case VK_CTRL:
            return MOD_CTRL;
        case VK_ALT:
            return MOD_ALT;
        default:
            return 0;
    }
}

// A window takes input only when it and every window it lies in are enabled:
// a disabled frame under a modal dialog lets nothing through to its views.
bool EnabledInTree(const Window* w) {
    for (; w; w = w->Parent()) {
        if (!w->IsEnabled()) {
            return false;
        }
    }
    return true;
}

const Font& TitleFont() {
    static std::unique_ptr<Font> font = [] {
        FontDescription d;
        d.height = -13;
        d.weight = kFontWeightBold;
        d.SetFaceName(u"Tahoma");
        return Font::Create(d);
    }();
    return font ? *font : Font::Default();
}

}  // namespace

Application::Application(Backend& backend) : backend_(backend) {
    assert(g_current == nullptr && "one window system at a time");
    g_current = this;
    Size size = backend_.ScreenSize();
    screen_.Resize(std::max(size.width, 1), std::max(size.height, 1),
                   SystemColour(SystemColourIndex::Window));
    changed_ = screen_.Bounds();
}

Application::~Application() {
    // Windows still alive are left to their owners; they must not call back.
    for (auto& [id, window] : windows_) {
        window->id_ = 0;
        window->children_.clear();
        window->parent_ = nullptr;
    }
    if (waitDepth_ > 0) {
        backend_.SetCursor(CursorShape::Arrow);
    }
    g_current = nullptr;
}

Application& Application::Current() {
    assert(g_current && "no window system");
    return *g_current;
}

bool Application::Exists() {
    return g_current != nullptr;
}

// ---------------------------------------------------------------- registry

WindowId Application::Register(Window& window, Window* parent) {
    WindowId id = nextId_++;
    windows_[id] = &window;
    if (!parent) {
        topLevels_.push_back(&window);
    }
    return id;
}

void Application::Unregister(Window& window) {
    WindowId id = window.id_;
    windows_.erase(id);
    topLevels_.erase(std::remove(topLevels_.begin(), topLevels_.end(), &window), topLevels_.end());
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                                 [id](const Timer& t) { return t.window == id; }),
                  timers_.end());
    if (focus_ == id) {
        focus_ = 0;
    }
    if (capture_ == id) {
        capture_ = 0;
    }
    if (track_.window == id) {
        track_ = FrameTrack();
    }
    if (clipboardOwner_ == id) {
        clipboardOwner_ = 0;
    }
}

void Application::BringToTop(Window& topLevel) {
    auto it = std::find(topLevels_.begin(), topLevels_.end(), &topLevel);
    if (it == topLevels_.end() || it + 1 == topLevels_.end()) {
        return;
    }
    topLevels_.erase(it);
    topLevels_.push_back(&topLevel);
    InvalidateScreen(topLevel.ScreenRect());
}

Window* Application::Find(WindowId id) const {
    if (id == 0) {
        return nullptr;
    }
    auto it = windows_.find(id);
    return it == windows_.end() ? nullptr : it->second;
}

Window* Application::ActiveWindow() const {
    for (auto it = topLevels_.rbegin(); it != topLevels_.rend(); ++it) {
        if ((*it)->IsShown()) {
            return *it;
        }
    }
    return nullptr;
}

Window* Application::WindowAt(Point p) const {
    for (auto it = topLevels_.rbegin(); it != topLevels_.rend(); ++it) {
        Window* w = *it;
        if (!w->IsVisible() || !w->ScreenRect().Contains(p)) {
            continue;
        }
        // Descend into the topmost child under the point, while inside the client area.
        while (true) {
            Window* next = nullptr;
            Point client = w->ScreenToClient(p);
            if (w->ClientRect().Contains(client)) {
                for (auto c = w->children_.rbegin(); c != w->children_.rend(); ++c) {
                    if ((*c)->IsVisible() && (*c)->rect_.Contains(client)) {
                        next = *c;
                        break;
                    }
                }
            }
            if (!next) {
                return w;
            }
            w = next;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------- the loop

void Application::Post(Window* target, Message message) {
    posted_.push_back({target ? target->Id() : 0, std::move(message)});
}

void Application::PostFromAnyThread(std::function<void()> call) {
    {
        std::lock_guard<std::mutex> lock(foreignMutex_);
        foreign_.push_back(std::move(call));
    }
    backend_.Wake();
}

void Application::PostCall(std::function<void()> call) {
    Message m;
    m.kind = MessageKind::Call;
    m.call = std::move(call);
    posted_.push_back({0, std::move(m)});
}

void Application::Quit(int exitCode) {
    if (!quit_) {
        exitCode_ = exitCode;
    }
    quit_ = true;
}

LoopResult Application::Run() {
    return Pump(nullptr, false);
}

void Application::RunUntilIdle() {
    Pump(nullptr, true);
}

LoopResult Application::RunModal(const std::function<bool()>& done, std::u16string_view caption) {
    ++modalDepth_;
    LoopResult r = Pump(done, false);
    --modalDepth_;
    if (r == LoopResult::Exhausted && stuck_) {
        stuck_(caption);
    }
    return r;
}

LoopResult Application::Pump(const std::function<bool()>& done, bool returnWhenIdle) {
    while (true) {
        if (quit_) {
            return LoopResult::Quit;
        }
        if (done && done()) {
            return LoopResult::Done;
        }
        {
            std::lock_guard<std::mutex> lock(foreignMutex_);
            for (std::function<void()>& call : foreign_) {
                PostCall(std::move(call));
            }
            foreign_.clear();
        }
        if (!posted_.empty()) {
            Posted p = std::move(posted_.front());
            posted_.pop_front();
            if (p.target == 0) {
                if (p.message.call) {
                    p.message.call();
                }
            } else if (Window* w = Find(p.target)) {
                Dispatch(*w, p.message);
            }
            continue;
        }
        InputEvent event;
        if (backend_.WaitForInput(0, event) == WaitResult::Event) {
            HandleInput(event);
            continue;
        }
        if (FireDueTimer()) {
            continue;
        }
        if (idle_) {
            idle_();
        }
        if (PaintPending()) {
            PaintAll();
            continue;
        }
        Present();
        if (returnWhenIdle) {
            return LoopResult::Done;
        }
        std::int64_t deadline = NextDeadline();
        std::int64_t timeout = deadline < 0 ? -1 : std::max<std::int64_t>(0, deadline - NowMs());
        WaitResult r = backend_.WaitForInput(timeout, event);
        if (r == WaitResult::Event) {
            HandleInput(event);
        } else if (r == WaitResult::Exhausted) {
            return LoopResult::Exhausted;
        }
    }
}

void Application::Dispatch(Window& target, const Message& m) {
    switch (m.kind) {
        case MessageKind::Command:
            target.OnCommand(m.id, nullptr);
            break;
        case MessageKind::Timer:
            target.OnTimer(m.id);
            break;
        case MessageKind::Notify:
            target.OnNotify(target.ChildById(m.id), m.code);
            break;
        case MessageKind::VScroll:
            target.OnVScroll(m.code, m.position);
            break;
        case MessageKind::HScroll:
            target.OnHScroll(m.code, m.position);
            break;
        case MessageKind::Close:
            target.OnClose();
            break;
        case MessageKind::KeyDown:
            target.OnKeyDown(m.key, m.modifiers);
            break;
        case MessageKind::KeyUp:
            target.OnKeyUp(m.key, m.modifiers);
            break;
        case MessageKind::Char:
            target.OnChar(m.ch);
            break;
        case MessageKind::MouseDown:
            target.OnMouseDown(m.point, m.modifiers);
            break;
        case MessageKind::MouseMove:
            target.OnMouseMove(m.point, m.modifiers);
            break;
        case MessageKind::MouseUp:
            target.OnMouseUp(m.point, m.modifiers);
            break;
        case MessageKind::DoubleClick:
            target.OnDoubleClick(m.point, m.modifiers);
            break;
        case MessageKind::Call:
            if (m.call) {
                m.call();
            }
            break;
    }
}

std::int64_t Application::NextDeadline() {
    std::int64_t next = -1;
    auto consider = [&next](std::int64_t t) {
        if (next < 0 || t < next) {
            next = t;
        }
    };
    for (const Timer& t : timers_) {
        consider(t.due);
    }
    if (track_.active && !track_.okButton && track_.part != ScrollPart::Thumb) {
        consider(track_.nextRepeat);
    }
    if (CaretVisible() && backend_.CaretBlinks()) {
        consider(caret_.nextBlink);
    }
    return next;
}

bool Application::FireDueTimer() {
    std::int64_t now = NowMs();
    if (track_.active && !track_.okButton && track_.part != ScrollPart::Thumb &&
        track_.nextRepeat <= now) {
        track_.nextRepeat = now + kRepeatMs;
        FrameRepeat();
        return true;
    }
    if (CaretVisible() && backend_.CaretBlinks() && caret_.nextBlink <= now) {
        caret_.blinkOn = !caret_.blinkOn;
        caret_.nextBlink = now + kCaretBlinkMs;
        // Not work that keeps the loop busy: the next Present shows it.
    }
    Timer* due = nullptr;
    for (Timer& t : timers_) {
        if (t.due <= now && (!due || t.due < due->due)) {
            due = &t;
        }
    }
    if (!due) {
        return false;
    }
    // A late timer fires once, not once for every period it missed.
    due->due += due->period;
    if (due->due <= now) {
        due->due = now + due->period;
    }
    WindowId window = due->window;
    int id = due->id;
    if (Window* w = Find(window)) {
        w->OnTimer(id);
    }
    return true;
}

bool Application::SetTimer(Window& window, int timerId, int periodMs) {
    if (!window.Exists()) {
        return false;
    }
    periodMs = std::max(periodMs, 1);
    std::int64_t due = NowMs() + periodMs;
    for (Timer& t : timers_) {
        if (t.window == window.Id() && t.id == timerId) {
            t.period = periodMs;
            t.due = due;
            return true;
        }
    }
    timers_.push_back({window.Id(), timerId, periodMs, due});
    return true;
}

bool Application::KillTimer(Window& window, int timerId) {
    auto it = std::find_if(timers_.begin(), timers_.end(), [&](const Timer& t) {
        return t.window == window.Id() && t.id == timerId;
    });
    if (it == timers_.end()) {
        return false;
    }
    timers_.erase(it);
    return true;
}

bool Application::HasTimer(const Window& window, int timerId) const {
    return std::any_of(timers_.begin(), timers_.end(),
                       [&](const Timer& t) { return t.window == window.Id() && t.id == timerId; });
}

// ---------------------------------------------------------------- focus, capture, keys

void Application::SetFocus(Window* window) {
    if (window && (!window->Exists() || !EnabledInTree(window))) {
        return;
    }
    Window* old = Focus();
    if (old == window) {
        return;
    }
    focus_ = window ? window->Id() : 0;
    // Taking the focus away from everything is a loss too: the view must
    // hide its caret and let go of the mouse.
    if (old) {
        old->OnFocusLost(window);
    }
    // The old window's handler may have moved the focus elsewhere.
    if (window && window->Exists() && focus_ == window->Id()) {
        window->OnFocusGained(old);
    }
}

void Application::SetCapture(Window* window) {
    capture_ = window ? window->Id() : 0;
}

void Application::ReleaseCapture() {
    capture_ = 0;
}

bool Application::IsKeyDown(int key) const {
    unsigned m = ModifierOfKey(key);
    return m != 0 && (modifiers_ & m) != 0;
}

void Application::HandleInput(const InputEvent& event) {
    switch (event.kind) {
        case InputKind::KeyDown:
        case InputKind::KeyUp:
        case InputKind::Char:
            HandleKey(event);
            break;
        case InputKind::MouseDown:
        case InputKind::MouseMove:
        case InputKind::MouseUp:
        case InputKind::DoubleClick:
            HandleMouse(event);
            break;
        case InputKind::Wheel:
            HandleWheel(event);
            break;
        case InputKind::Resize:
            Resize(event.size);
            break;
        case InputKind::Close:
            if (Window* w = topLevels_.empty() ? nullptr : topLevels_.front()) {
                w->OnClose();
            } else {
                Quit(0);
            }
            break;
        case InputKind::Expose:
            changed_ = screen_.Bounds();
            break;
        case InputKind::Activate:
            if (activate_) {
                activate_();
            }
            break;
        case InputKind::Composition:
            if (Window* target = Focus(); target != nullptr && EnabledInTree(target)) {
                target->OnComposition(event.text, event.cursor);
            }
            break;
    }
}

void Application::HandleKey(const InputEvent& event) {
    ++keySequence_;
    modifiers_ = event.modifiers & (MOD_SHIFT | MOD_CTRL | MOD_ALT);
    if (unsigned m = ModifierOfKey(event.key); m && event.kind != InputKind::Char) {
        modifiers_ = event.kind == InputKind::KeyDown ? (modifiers_ | m) : (modifiers_ & ~m);
    }
    Message m;
    m.modifiers = modifiers_;
    m.key = event.key;
    m.ch = event.ch;
    if (event.kind == InputKind::KeyDown) {
        m.kind = MessageKind::KeyDown;
        suppressChar_ = false;
    } else if (event.kind == InputKind::KeyUp) {
        m.kind = MessageKind::KeyUp;
        suppressChar_ = false;  // the key made no character; typing that follows is typing
    } else {
        m.kind = MessageKind::Char;
        if (suppressChar_) {
            // The key that made this character was an accelerator.
            suppressChar_ = false;
            return;
        }
    }
    Window* target = Focus();
    if (!target || !target->IsShown() || !EnabledInTree(target)) {
        target = ActiveWindow();
    }
    if (!target || !EnabledInTree(target)) {
        return;
    }
    WindowId targetId = target->Id();
    const std::uint64_t sequence = keySequence_;
    for (Window* w = target; w; w = w->Parent()) {
        WindowId id = w->Id();
        if (w->PreTranslateMessage(m)) {
            // Only the character of this very key is swallowed: when the
            // command ran a modal dialog, the keys typed in it came and went,
            // and what follows is typing again.
            if (m.kind == MessageKind::KeyDown && keySequence_ == sequence) {
                suppressChar_ = true;
            }
            return;
        }
        if (!Find(id) || !Find(targetId)) {
            return;  // the handler destroyed the window
        }
    }
    for (Window* w = target; w; w = w->Parent()) {
        if (!w->IsEnabled()) {
            return;
        }
        bool handled = m.kind == MessageKind::KeyDown ? w->OnKeyDown(m.key, m.modifiers)
                       : m.kind == MessageKind::KeyUp ? w->OnKeyUp(m.key, m.modifiers)
                                                      : w->OnChar(m.ch);
        if (handled || !Find(targetId)) {
            return;
        }
    }
}

void Application::HandleMouse(const InputEvent& event) {
    modifiers_ = event.modifiers & (MOD_SHIFT | MOD_CTRL | MOD_ALT);
    bool press = event.kind == InputKind::MouseDown || event.kind == InputKind::DoubleClick;
    if (press) {
        mouseDown_ = true;
    } else if (event.kind == InputKind::MouseUp) {
        mouseDown_ = false;
    }
    mousePosition_ = event.point;
    if (track_.active) {
        if (event.kind == InputKind::MouseMove) {
            FrameMove(event.point);
        } else if (event.kind == InputKind::MouseUp) {
            FrameRelease(event.point);
        }
        return;
    }
    Window* target = Capture();
    bool captured = target != nullptr;
    if (!target) {
        target = WindowAt(event.point);
        if (!target) {
            return;
        }
        if (!EnabledInTree(target)) {
            return;  // a disabled window swallows the mouse
        }
        Point client = target->ScreenToClient(event.point);
        if (!target->ClientRect().Contains(client)) {
            if (press) {
                FramePress(*target, event.point);
            }
            return;
        }
    }
    Message m;
    m.modifiers = modifiers_;
    bool doubleClick = event.kind == InputKind::DoubleClick;
    WindowId targetId = target->Id();
    for (Window* w = target; w; w = captured ? nullptr : w->Parent()) {
        Point p = w->ScreenToClient(event.point);
        bool handled = false;
        switch (event.kind) {
            case InputKind::MouseDown:
                handled = w->OnMouseDown(p, modifiers_);
                break;
            case InputKind::DoubleClick:
                // Only windows that ask for double clicks get them as such.
                handled = (w->Style() & WINDOW_DOUBLECLICKS) ? w->OnDoubleClick(p, modifiers_)
                                                             : w->OnMouseDown(p, modifiers_);
                break;
            case InputKind::MouseMove:
                handled = w->OnMouseMove(p, modifiers_);
                break;
            case InputKind::MouseUp:
                handled = w->OnMouseUp(p, modifiers_);
                break;
            default:
                break;
        }
        (void)doubleClick;
        if (handled || !Find(targetId)) {
            return;
        }
    }
}

void Application::HandleWheel(const InputEvent& event) {
    // The wheel scrolls the nearest window under the pointer that has a
    // usable vertical bar, as three line steps per notch.
    Window* w = WindowAt(event.point);
    while (w && !((w->Style() & WINDOW_VSCROLL) && w->ScrollBarEnabled(ScrollBarKind::Vertical))) {
        w = w->Parent();
    }
    if (!w || event.wheel == 0 || !EnabledInTree(w)) {
        return;
    }
    WindowId id = w->Id();
    int code = event.wheel > 0 ? SCROLL_LINEUP : SCROLL_LINEDOWN;
    int steps = 3 * std::min(std::abs(event.wheel), 10);
    for (int i = 0; i < steps && Find(id); ++i) {
        w->OnVScroll(code, 0);
    }
    if (Find(id)) {
        w->OnVScroll(SCROLL_ENDSCROLL, 0);
    }
}

// ---------------------------------------------------------------- frame parts

bool Application::FramePress(Window& window, Point screenPoint) {
    Rect screen = window.ScreenRect();
    Point p{screenPoint.x - screen.left, screenPoint.y - screen.top};
    if (window.TitleOkRect().Contains(p)) {
        track_ = FrameTrack();
        track_.active = true;
        track_.window = window.Id();
        track_.okButton = true;
        return true;
    }
    for (bool vertical : {true, false}) {
        ScrollBarKind kind = vertical ? ScrollBarKind::Vertical : ScrollBarKind::Horizontal;
        Rect bar = window.ScrollBarRect(kind);
        if (!bar.Contains(p) || !window.ScrollBarEnabled(kind)) {
            continue;
        }
        ScrollInfo info = window.GetScrollInfo(kind);
        ScrollLayout layout = LayoutScrollBar(bar, vertical, info);
        ScrollPart part = HitTestScrollBar(layout, vertical, p);
        if (part == ScrollPart::None) {
            return false;
        }
        track_ = FrameTrack();
        track_.active = true;
        track_.window = window.Id();
        track_.vertical = vertical;
        track_.part = part;
        track_.pointer = p;
        track_.nextRepeat = NowMs() + kRepeatDelayMs;
        if (part == ScrollPart::Thumb) {
            track_.grabOffset = vertical ? p.y - layout.thumb.top : p.x - layout.thumb.left;
        } else {
            FrameRepeat();
        }
        window.frameDirty_ = true;
        return true;
    }
    return false;
}

void Application::FrameRepeat() {
    Window* w = Find(track_.window);
    if (!w) {
        track_ = FrameTrack();
        return;
    }
    // A held arrow or trough repeats only while the pointer is on that part:
    // paging stops once the thumb has come under the pointer.
    ScrollBarKind kind = track_.vertical ? ScrollBarKind::Vertical : ScrollBarKind::Horizontal;
    ScrollLayout layout =
        LayoutScrollBar(w->ScrollBarRect(kind), track_.vertical, w->GetScrollInfo(kind));
    if (HitTestScrollBar(layout, track_.vertical, track_.pointer) != track_.part) {
        return;
    }
    int code = track_.part == ScrollPart::ArrowBefore    ? SCROLL_LINEUP
               : track_.part == ScrollPart::ArrowAfter   ? SCROLL_LINEDOWN
               : track_.part == ScrollPart::TroughBefore ? SCROLL_PAGEUP
                                                         : SCROLL_PAGEDOWN;
    SendScroll(*w, track_.vertical, code, 0);
}

void Application::FrameMove(Point screenPoint) {
    Window* w = Find(track_.window);
    if (!w) {
        return;
    }
    Rect screen = w->ScreenRect();
    Point p{screenPoint.x - screen.left, screenPoint.y - screen.top};
    track_.pointer = p;
    if (track_.part != ScrollPart::Thumb) {
        return;
    }
    ScrollBarKind kind = track_.vertical ? ScrollBarKind::Vertical : ScrollBarKind::Horizontal;
    Rect bar = w->ScrollBarRect(kind);
    ScrollInfo& info = w->bars_[track_.vertical ? 1 : 0];
    ScrollLayout layout = LayoutScrollBar(bar, track_.vertical, info);
    int offset = track_.vertical ? p.y - track_.grabOffset - layout.trough.top
                                 : p.x - track_.grabOffset - layout.trough.left;
    int pos = ScrollPosFromThumbOffset(info, layout, offset);
    if (pos == info.trackPos) {
        return;
    }
    info.trackPos = pos;
    w->frameDirty_ = true;
    SendScroll(*w, track_.vertical, SCROLL_THUMBTRACK, pos);
}

void Application::FrameRelease(Point screenPoint) {
    FrameTrack track = track_;
    track_ = FrameTrack();
    Window* w = Find(track.window);
    if (!w) {
        return;
    }
    w->frameDirty_ = true;
    if (track.okButton) {
        Rect screen = w->ScreenRect();
        Point p{screenPoint.x - screen.left, screenPoint.y - screen.top};
        if (w->TitleOkRect().Contains(p)) {
            w->OnCommand(COMMAND_OK, nullptr);
        }
        return;
    }
    ScrollInfo& info = w->bars_[track.vertical ? 1 : 0];
    WindowId id = w->Id();
    if (track.part == ScrollPart::Thumb) {
        int pos = info.trackPos;
        SendScroll(*w, track.vertical, SCROLL_THUMBPOSITION, pos);
        if (!Find(id)) {
            return;
        }
    }
    w->bars_[track.vertical ? 1 : 0].trackPos = w->bars_[track.vertical ? 1 : 0].pos;
    SendScroll(*w, track.vertical, SCROLL_ENDSCROLL, 0);
}

void Application::SendScroll(Window& window, bool vertical, int code, int position) {
    if (vertical) {
        window.OnVScroll(code, position);
    } else {
        window.OnHScroll(code, position);
    }
}

// ---------------------------------------------------------------- caret

void Application::CreateCaret(Window& owner, int width, int height) {
    caret_ = Caret();
    caret_.owner = owner.Id();
    caret_.size = {std::max(width, 1), std::max(height, 1)};
    caret_.nextBlink = NowMs() + kCaretBlinkMs;
}

void Application::DestroyCaret() {
    caret_ = Caret();
}

void Application::SetCaretPos(Point client) {
    if (caret_.owner == 0) {
        return;
    }
    caret_.pos = client;
    // A caret that moves is shown at once, not in the middle of a blink.
    caret_.blinkOn = true;
    caret_.nextBlink = NowMs() + kCaretBlinkMs;
}

void Application::ShowCaret() {
    if (caret_.owner != 0 && !caret_.shown) {
        caret_.shown = true;
        caret_.blinkOn = true;
        caret_.nextBlink = NowMs() + kCaretBlinkMs;
    }
}

void Application::HideCaret() {
    caret_.shown = false;
}

void Application::ShowCaret(const Window& owner) {
    if (owner.Exists() && caret_.owner == owner.Id()) {
        ShowCaret();
    }
}

void Application::HideCaret(const Window& owner) {
    if (owner.Exists() && caret_.owner == owner.Id()) {
        HideCaret();
    }
}

bool Application::CaretVisible() const {
    Window* owner = CaretOwner();
    return owner && caret_.shown && owner->IsShown();
}

Rect Application::CaretScreenRect() const {
    if (!CaretVisible() || !caret_.blinkOn) {
        return {};
    }
    Window* owner = CaretOwner();
    Point origin = owner->ClientToScreen(caret_.pos);
    Rect r = Rect::FromSize(origin, caret_.size);
    // The caret is drawn over the window's own pixels only, never over a
    // window that lies on top of it (a drop-down menu); when it is partly
    // covered, its largest uncovered piece shows.
    Region visible = VisibleRegion(*owner, true);
    if (visible.Covers(r)) {
        return r;
    }
    Rect best;
    for (const Rect& v : visible.Rects()) {
        Rect piece = r.Intersect(v);
        if (piece.Width() * piece.Height() > best.Width() * best.Height()) {
            best = piece;
        }
    }
    return best;
}

// ---------------------------------------------------------------- clipboard

bool Application::OpenClipboard(Window* owner) {
    if (clipboardOpen_) {
        return false;
    }
    clipboardOpen_ = true;
    clipboardOwner_ = owner ? owner->Id() : 0;
    return true;
}

bool Application::CloseClipboard() {
    if (!clipboardOpen_) {
        return false;
    }
    clipboardOpen_ = false;
    return true;
}

bool Application::EmptyClipboard() {
    if (!clipboardOpen_) {
        return false;
    }
    backend_.Clipboard().Empty();
    return true;
}

bool Application::SetClipboardUnicodeText(std::u16string_view text) {
    return clipboardOpen_ && backend_.Clipboard().SetUnicodeText(text);
}

bool Application::GetClipboardUnicodeText(std::u16string& text) {
    return clipboardOpen_ && backend_.Clipboard().GetUnicodeText(text);
}

bool Application::ClipboardHasText8() {
    return backend_.Clipboard().HasText8();
}

bool Application::ClipboardHasUnicodeText() {
    return backend_.Clipboard().HasUnicodeText();
}

// ---------------------------------------------------------------- cursor

void Application::BeginWaitCursor() {
    if (waitDepth_++ == 0) {
        backend_.SetCursor(CursorShape::Wait);
    }
}

void Application::EndWaitCursor() {
    if (waitDepth_ > 0 && --waitDepth_ == 0) {
        backend_.SetCursor(CursorShape::Arrow);
    }
}

WaitCursor::WaitCursor() {
    if (Application::Exists()) {
        Application::Current().BeginWaitCursor();
    }
}

WaitCursor::~WaitCursor() {
    if (Application::Exists()) {
        Application::Current().EndWaitCursor();
    }
}

// ---------------------------------------------------------------- painting

Region Application::VisibleRegion(const Window& window, bool client) const {
    Region none;
    if (!window.IsShown()) {
        return none;
    }
    Rect screen = window.ScreenRect();
    Rect area = client ? window.client_.Offset(screen.left, screen.top) : screen;
    // Clipped by every ancestor's client area.
    for (const Window* p = window.parent_; p; p = p->parent_) {
        Rect ps = p->ScreenRect();
        area = area.Intersect(p->client_.Offset(ps.left, ps.top));
    }
    area = area.Intersect(screen_.Bounds());
    Region region(area);
    if (region.IsEmpty()) {
        return region;
    }
    if (!client) {
        Rect cl = window.client_.Offset(screen.left, screen.top);
        region.Subtract(cl);
    } else {
        for (const Window* c : window.children_) {
            if (c->IsVisible()) {
                region.Subtract(c->ScreenRect());
            }
        }
    }
    // Siblings above it, and above each ancestor, cover it.
    const Window* w = &window;
    for (; w->parent_; w = w->parent_) {
        const auto& siblings = w->parent_->children_;
        auto it = std::find(siblings.begin(), siblings.end(), w);
        for (++it; it != siblings.end(); ++it) {
            if ((*it)->IsVisible()) {
                region.Subtract((*it)->ScreenRect());
            }
        }
    }
    auto top = std::find(topLevels_.begin(), topLevels_.end(), w);
    if (top != topLevels_.end()) {
        for (++top; top != topLevels_.end(); ++top) {
            if ((*top)->IsVisible()) {
                region.Subtract((*top)->ScreenRect());
            }
        }
    }
    return region;
}

void Application::InvalidateScreen(const Rect& screenRect) {
    if (screenRect.IsEmpty()) {
        return;
    }
    for (auto& [id, w] : windows_) {
        if (!w->IsShown()) {
            continue;
        }
        Rect ws = w->ScreenRect();
        if (!ws.Intersects(screenRect)) {
            continue;
        }
        Rect frame = ws.Intersect(screenRect);
        Rect client = w->client_.Offset(ws.left, ws.top);
        if (!client.Contains(frame)) {
            w->frameDirty_ = true;
        }
        Rect c = client.Intersect(screenRect);
        if (!c.IsEmpty()) {
            w->InvalidateRect(c.Offset(-client.left, -client.top), true);
        }
    }
    MarkChanged(screenRect.Intersect(screen_.Bounds()));
}

void Application::CollectPaintOrder(Window& window, std::vector<Window*>& out) const {
    if (!window.IsVisible()) {
        return;
    }
    out.push_back(&window);
    for (Window* c : window.children_) {
        CollectPaintOrder(*c, out);
    }
}

bool Application::PaintPending() const {
    for (const auto& [id, w] : windows_) {
        if (w->IsShown() && (w->frameDirty_ || !w->invalid_.IsEmpty())) {
            return true;
        }
    }
    return false;
}

void Application::PaintAll() {
    std::vector<Window*> order;
    for (Window* top : topLevels_) {
        CollectPaintOrder(*top, order);
    }
    std::vector<WindowId> ids;
    ids.reserve(order.size());
    for (Window* w : order) {
        ids.push_back(w->Id());
    }
    // A handler may destroy windows; look each one up again before painting it.
    for (WindowId id : ids) {
        if (Window* w = Find(id)) {
            PaintWindow(*w);
        }
    }
    // Whatever is still invalid belongs to hidden windows; it is painted when they show.
    for (auto& [id, w] : windows_) {
        if (!w->IsShown()) {
            w->frameDirty_ = false;
        }
    }
}

void Application::PaintWindow(Window& window) {
    if (!window.IsShown()) {
        return;
    }
    if (window.frameDirty_) {
        window.frameDirty_ = false;
        PaintFrame(window);
    }
    if (!window.invalid_.IsEmpty()) {
        PaintClient(window);
    }
}

void Application::PaintClient(Window& window) {
    Rect screen = window.ScreenRect();
    Point origin{screen.left + window.client_.left, screen.top + window.client_.top};
    Region clip = window.invalid_;
    Rect invalid = clip.Bounds();
    bool erase = window.erase_;
    // Cleared first: what the handlers invalidate while painting stays invalid.
    window.invalid_.Clear();
    window.erase_ = false;
    clip.Offset(origin.x, origin.y);
    clip.Intersect(VisibleRegion(window, true));
    if (clip.IsEmpty()) {
        return;
    }
    Surface surface(screen_);
    surface.SetOrigin(origin);
    surface.SetClipRects(clip.Rects());
    surface.SetTextObserver(textObserver_);
    WindowId id = window.Id();
    if (erase) {
        window.OnEraseBackground(surface);
    }
    if (Find(id)) {
        window.OnPaint(surface, invalid);
    }
    MarkChanged(clip.Bounds());
}

void Application::PaintFrame(Window& window) {
    Region clip = VisibleRegion(window, false);
    if (clip.IsEmpty()) {
        return;
    }
    Rect screen = window.ScreenRect();
    Surface s(screen_);
    s.SetOrigin({screen.left, screen.top});
    s.SetClipRects(clip.Rects());
    s.SetTextObserver(textObserver_);
    int w = screen.Width();
    int h = screen.Height();
    unsigned style = window.Style();
    if (style & WINDOW_BORDER) {
        s.FrameRect({0, 0, w, h}, SystemColour(SystemColourIndex::WindowFrame));
    }
    if (style & WINDOW_TITLEBAR) {
        int inset = (style & WINDOW_BORDER) ? 1 : 0;
        Rect bar{inset, inset, w - inset, inset + kTitleBarHeight};
        s.FillRect(bar, SystemColour(SystemColourIndex::Window));
        s.FillRect({bar.left, bar.bottom - 1, bar.right, bar.bottom},
                   SystemColour(SystemColourIndex::ButtonShadow));
        const Font* before = s.SelectFont(&TitleFont());
        s.SetTextColour(SystemColour(SystemColourIndex::ActiveCaption));
        s.SetBackColour(SystemColour(SystemColourIndex::Window));
        Rect ok = window.TitleOkRect();
        Rect textClip{bar.left + 6, bar.top, ok.IsEmpty() ? bar.right - 6 : ok.left - 4,
                      bar.bottom - 1};
        int textHeight = s.Metrics().height;
        s.DrawText({textClip.left, bar.top + (kTitleBarHeight - 1 - textHeight) / 2},
                   window.Caption(), textClip);
        if (!ok.IsEmpty()) {
            bool pressed = track_.active && track_.okButton && track_.window == window.Id();
            Colour face = pressed ? SystemColour(SystemColourIndex::Highlight)
                                  : SystemColour(SystemColourIndex::ActiveCaption);
            s.FillRect(ok, face);
            s.SetTextColour(SystemColour(SystemColourIndex::CaptionText));
            s.SetBackColour(face);
            Size ext = s.TextExtent(u"ok");
            s.DrawText(
                {ok.left + (ok.Width() - ext.width) / 2, ok.top + (ok.Height() - ext.height) / 2},
                u"ok", ok);
        }
        s.SelectFont(before);
    }
    for (bool vertical : {true, false}) {
        ScrollBarKind kind = vertical ? ScrollBarKind::Vertical : ScrollBarKind::Horizontal;
        Rect bar = window.ScrollBarRect(kind);
        if (bar.IsEmpty()) {
            continue;
        }
        bool tracked = track_.active && !track_.okButton && track_.window == window.Id() &&
                       track_.vertical == vertical;
        PaintScrollBar(s, bar, vertical, window.GetScrollInfo(kind), window.IsEnabled(),
                       tracked ? track_.part : ScrollPart::None);
    }
    if ((style & WINDOW_VSCROLL) && (style & WINDOW_HSCROLL)) {
        Rect c = window.ClientRectInWindow();
        s.FillRect({c.right, c.bottom, c.right + kScrollBarSize, c.bottom + kScrollBarSize},
                   SystemColour(SystemColourIndex::ButtonFace));
    }
    MarkChanged(screen.Intersect(screen_.Bounds()));
}

void Application::UpdateHostTitle() {
    const Window* top = ActiveWindow();
    const std::u16string_view caption =
        top != nullptr ? std::u16string_view(top->Caption()) : std::u16string_view();
    std::u16string title = hostTitleFormat_ ? hostTitleFormat_(caption) : std::u16string(caption);
    if (hostTitleSet_ && title == hostTitle_) {
        return;
    }
    hostTitle_ = std::move(title);
    hostTitleSet_ = true;
    backend_.SetTitle(hostTitle_);
}

void Application::Present() {
    UpdateHostTitle();
    Rect caret = CaretScreenRect();
    if (caret != shownCaret_) {
        changed_ = changed_.Union(caret).Union(shownCaret_);
    }
    if (changed_.IsEmpty()) {
        return;
    }
    shownCaret_ = caret;
    backend_.Present(screen_, changed_, caret);
    changed_ = {};
}

Colour Application::ScreenColourAt(Point p) const {
    if (!screen_.Bounds().Contains(p)) {
        return kNoColour;
    }
    Colour c = screen_.ColourAt(p.x, p.y);
    if (CaretScreenRect().Contains(p)) {
        c = Rgb(255 - RedOf(c), 255 - GreenOf(c), 255 - BlueOf(c));
    }
    return c;
}

Bitmap Application::ComposedScreen() const {
    Bitmap copy = screen_;
    Rect caret = CaretScreenRect();
    if (!caret.IsEmpty()) {
        Surface s(copy);
        s.InvertRect(caret);
    }
    return copy;
}

void Application::Resize(Size size) {
    if (size.width <= 0 || size.height <= 0 || size == screen_.Dimensions()) {
        return;
    }
    Rect old = screen_.Bounds();
    if (!screen_.Resize(size.width, size.height, SystemColour(SystemColourIndex::Window))) {
        return;
    }
    // Windows that filled the screen keep filling it.
    std::vector<Window*> tops = topLevels_;
    std::vector<Window*> others;
    for (Window* w : tops) {
        if (w->Exists() && w->WindowRect() == old) {
            w->Move(screen_.Bounds());
        } else {
            others.push_back(w);
        }
    }
    // The others after them: a box placed over its owner goes where the owner is now.
    for (Window* w : others) {
        if (w->Exists()) {
            w->OnScreenResized();
        }
    }
    InvalidateScreen(screen_.Bounds());
    changed_ = screen_.Bounds();
}

}  // namespace platform
