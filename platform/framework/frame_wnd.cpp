/*
 * Runs the top-level window: lays out one view above a bottom menu bar and sends commands through
 * a fixed chain of targets. Menu choices, accelerators and child windows end up in the same
 * routing, and the state shown for a menu item comes from the chain that would run it. The view
 * and the bar are owned here, while the document is reached only through the view. Both may be
 * absent, so every use checks for them first.
 */
#include "platform/framework/frame_wnd.h"

#include "platform/framework/document.h"
#include "platform/framework/recent_file_list.h"
#include "platform/framework/view.h"
#include "platform/framework/win_app.h"

namespace platform {

CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd() {
    // Children go before the window; the view and bar objects after it.
    if (Exists()) {
        Destroy();
    }
}

// The title is stored first so that OnCreateFrame can already read it. If OnCreateFrame refuses,
// the new window is destroyed again, so a false result leaves no window behind.
bool CFrameWnd::CreateFrame(const Rect& screenRect, std::u16string_view title) {
    title_ = title;
    if (!Create(nullptr, screenRect, WINDOW_BACKGROUND, title)) {
        return false;
    }
    if (!OnCreateFrame()) {
        Destroy();
        return false;
    }
    return true;
}

// With a document titled a.txt and the frame title Tessel the caption is "a.txt - Tessel"; without
// a document, or with an untitled one, it is "Tessel". SetView and SetTitle do not call this, so
// the caption needs its own refresh after them.
void CFrameWnd::UpdateCaption() {
    CDocument* doc = ActiveDocument();
    if (doc != nullptr && !doc->Title().empty()) {
        SetCaption(doc->Title() + u" - " + title_);
    } else {
        SetCaption(title_);
    }
}

// Takes ownership. The old view hears that it is inactive while it still exists, since the
// assignment destroys it, and the new one is placed before it is activated. A null view just
// leaves the frame without one.
void CFrameWnd::SetView(std::unique_ptr<CView> view) {
    if (view_) {
        view_->OnActivateView(false);
    }
    view_ = std::move(view);
    Layout();
    if (view_) {
        view_->OnActivateView(true);
    }
}

CDocument* CFrameWnd::ActiveDocument() const {
    return view_ ? view_->GetDocument() : nullptr;
}

bool CFrameWnd::CreateMenuBar(int menuId, int toolbarId) {
    // The bar stays local until every step has succeeded, so a failure discards it and leaves an
    // earlier bar_ in place.
    auto bar = std::make_unique<MenuBar>();
    if (!bar->CreateBar(*this)) {
        return false;
    }
    if (menuId != 0) {
        std::optional<MenuResource> menu = LoadMenuResource(menuId);
        if (!menu || !bar->InsertMenu(*menu)) {
            return false;
        }
    }
    if (toolbarId != 0) {
        std::optional<ToolbarResource> toolbar = LoadToolbarResource(toolbarId);
        if (!toolbar || !bar->AddToolbar(*toolbar)) {
            return false;
        }
    }
    bar->EnableToolTips(true);
    // Both callbacks hold a plain pointer to this frame, which owns the bar they are stored in.
    bar->updateCommand = [this](std::uint32_t id) {
        const CommandState s = UpdateCommand(id);
        return MenuCommandState{s.Enabled(), s.Checked()};
    };
    bar->preparePopup = [this](std::size_t index, MenuPopup& popup) { PreparePopup(index, popup); };
    bar_ = std::move(bar);
    Layout();
    return true;
}

// Only the first item carrying the list's first command is treated as the placeholder. With it at
// position 3 and two recent files, positions 3 and 4 become the files, with FirstCommand and
// FirstCommand + 1, and later items move down by one.
void CFrameWnd::PreparePopup(std::size_t popupIndex, MenuPopup& popup) {
    (void)popupIndex;
    CWinApp* app = CWinApp::Current();
    RecentFileList* recent = app != nullptr ? app->RecentFiles() : nullptr;
    if (recent == nullptr) {
        return;
    }
    for (std::size_t i = 0; i < popup.items.size(); ++i) {
        if (popup.items[i].command != recent->FirstCommand() ||
            (popup.items[i].flags & MENU_SEPARATOR) != 0) {
            continue;
        }
        // With no files the placeholder stays, greyed, so the menu keeps its entry.
        if (recent->Empty()) {
            popup.items[i].flags |= MENU_GREYED;
            return;
        }
        // Built completely before the erase, because the insertion goes to the index the
        // placeholder leaves free.
        std::vector<MenuItem> entries;
        for (std::size_t n = 0; n < recent->Size(); ++n) {
            entries.push_back(MenuItem{recent->FirstCommand() + static_cast<std::uint32_t>(n),
                                       recent->MenuText(n), 0});
        }
        popup.items.erase(popup.items.begin() + static_cast<std::ptrdiff_t>(i));
        popup.items.insert(popup.items.begin() + static_cast<std::ptrdiff_t>(i), entries.begin(),
                           entries.end());
        return;
    }
}

// The order decides who sees a command first. Entries may be null when there is no view, document
// or application, so the routing functions receive them that way.
std::vector<CommandTarget*> CFrameWnd::RouteChain() const {
    CView* view = view_.get();
    CDocument* doc = view != nullptr ? view->GetDocument() : nullptr;
    CommandTarget* self = const_cast<CFrameWnd*>(this);
    return {view, doc, self, CWinApp::Current()};
}

CommandState CFrameWnd::UpdateCommand(std::uint32_t id) const {
    CommandState state(id);
    const std::vector<CommandTarget*> chain = RouteChain();
    RouteUpdate(chain, state);
    return state;
}

bool CFrameWnd::RouteUserCommand(std::uint32_t id) {
    const std::vector<CommandTarget*> chain = RouteChain();
    const bool ran = RouteEnabledCommand(chain, id);
    if (bar_ && bar_->Exists()) {
        bar_->Invalidate();  // image buttons follow the new state
    }
    return ran;
}

// True means the command number was taken, even if its update handler kept it from running. Zero
// and negative numbers are turned away before the cast, which would make large ids of negative
// ones.
bool CFrameWnd::OnCommand(int command, Window* from) {
    (void)from;
    if (command <= 0) {
        return false;
    }
    RouteUserCommand(static_cast<std::uint32_t>(command));
    return true;
}

// The menu bar gets each key first; an accelerator sees only what the bar did not use.
bool CFrameWnd::PreTranslateMessage(const Message& message) {
    if (bar_ && bar_->HandleMenuKey(message)) {
        return true;
    }
    return accelerators_.Translate(message, *this);
}

void CFrameWnd::Layout() {
    if (!Exists()) {
        return;
    }
    const Rect client = ClientRect();
    int bottom = client.bottom;
    // The bar's height comes off the bottom, so the view ends where the bar begins; without a bar
    // the view fills the client area.
    if (bar_ && bar_->Exists()) {
        bar_->Reposition();
        bottom -= MenuBar::kHeight;
    }
    if (view_ && view_->Exists()) {
        view_->Move({client.left, client.top, client.right, bottom});
    }
}

void CFrameWnd::OnSize(Size client) {
    (void)client;
    Layout();
}

void CFrameWnd::OnClose() {
    // The desktop's close button ends this window's copy, as Exit does
    // where only one window is open.
    PostCommand(static_cast<int>(kCommandCloseWindow));
}

void CFrameWnd::OnTimer(int timerId) {
    if (timerId == kInstanceTimer) {
        if (CWinApp* app = CWinApp::Current()) {
            app->AnswerOtherCopies();
        }
    }
}

}  // namespace platform
