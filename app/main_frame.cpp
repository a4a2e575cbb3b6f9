/*
 * Turns the top-level window's commands, keys, timers and paint requests into dialogs, searches,
 * status text and messages to the program's other running copies. Commands reach their handlers
 * through the table that ClassCommands lays over the base class's. Opening the first popup fills
 * ListedWindows, and WindowCommand later looks its entry up there. FindCommand leaves text and
 * flags in LastSearch and LastFlags for the next dialog. OnPaint notes the caption it drew in
 * ShownCaption, and RefreshCaption compares against that. The help file, the web site and new
 * copies of the program all start through one replaceable starter.
 */
#include "app/main_frame.h"

#include <algorithm>
#include <filesystem>

#include "app/app_resources.h"
#include "app/file_dialogs.h"
#include "app/recovery_keeper.h"
#include "dialogs/number_dialogs.h"
#include "edit/edit_view.h"
#include "edit/find_dialog.h"
#include "edit/search_settings.h"
#include "platform/framework/dialog.h"
#include "platform/framework/document.h"
#include "platform/framework/process.h"
#include "platform/framework/single_instance.h"
#include "platform/framework/win_app.h"
#include "platform/system/charclass.h"
#include "platform/system/codepage.h"
#include "platform/system/host_files.h"
#include "platform/ui/application.h"
#include "platform/ui/controls/message_box.h"
#include "platform/ui/gfx/bitmap.h"
#include "platform/ui/gfx/colour.h"
#include "platform/ui/gfx/surface.h"
#include "platform/ui/keys.h"
#include "project/currentproject.h"
#include "project/window/project_dialog.h"

namespace {

// Used when no address is stored or IsWebAddress refuses the stored one.
constexpr char kDefaultWebSite[] = "https://tessel.example.org/";

// The starter is made on the first call and returned by reference, so an assignment through
// SetProgramStarter changes what later calls in the About box, the F1 key and StartCopy run.
CMainFrame::ProgramStarter& Starter() {
    static CMainFrame::ProgramStarter starter = [](std::string_view program, std::string_view arg) {
        return platform::StartProgram(program, arg);
    };
    return starter;
}

// The About box: the program icon, the version, and two buttons that start
// the desktop's opener on the help file and the web site; it stays open.
class CAboutDialog : public platform::CDialog {
  public:
    CAboutDialog() : CDialog(IDD_ABOUTBOX), Icon(platform::LoadBitmapResource("IDI_TESSEL")) {}

  protected:
    bool OnInitDialog() override {
        CDialog::OnInitDialog();
        CenterOverOwner();
        return true;
    }
    // Returning true ends the handling here, so the base class does not see the two buttons'
    // commands.
    bool OnCommand(int command, platform::Window* from) override {
        if (command == IDC_ABOUT_HELP) {
            Starter()("xdg-open", CMainFrame::HelpFilePath());  // failure ignored
            return true;
        }
        if (command == IDC_ABOUT_WEBSITE) {
            Starter()("xdg-open", CMainFrame::WebSiteAddress());
            return true;
        }
        return CDialog::OnCommand(command, from);
    }
    void OnPaint(platform::Surface& surface, const platform::Rect& invalid) override {
        CDialog::OnPaint(surface, invalid);
        // Drawn after the base class has painted, or the dialog's background would cover it.
        // Pixels of the given grey are left out, so the background shows through them.
        if (Icon)
            surface.DrawBitmapTransparent({8, 8}, *Icon, Icon->Bounds(),
                                          platform::Rgb(192, 192, 192));
    }

  private:
    std::unique_ptr<platform::Bitmap> Icon;
};

}  // namespace

platform::FontDescription EditorFontDescription(int points) {
    platform::FontDescription font;
    font.SetFaceName(u"Courier New");
    font.charSet = 1;
    // The division comes last, so the fraction is cut once only: at 96 dpi, 8 points give 7680 /
    // 720 = 10 and a height of -10. Dividing the points by 72 first would give 0.
    font.height = -(platform::LogicalDpi() * points * 10 / 720);
    return font;
}

CMainFrame::CMainFrame() {
    if (platform::CWinApp* app = platform::CWinApp::Current()) {
        // The value is unsigned, so a stored negative number arrives as a huge one and fails the
        // upper bound before the cast to int. With no application object FontSize keeps its
        // initial 8.
        const std::uint32_t stored =
            app->ReadProfileNumber(u"Options", u"FontSize", kDefaultFontSize);
        // Only a size the Options dialog could have chosen: a hand-edited or
        // damaged store (1 is unreadable, 1000 one glyph a screen) gets the default.
        FontSize =
            stored >= COptionsDialog::MIN_FONT_SIZE && stored <= COptionsDialog::MAX_FONT_SIZE
                ? static_cast<int>(stored)
                : kDefaultFontSize;
    }
    Font_ = platform::Font::Create(EditorFontDescription(FontSize));
}

// SetEditorFontSize changes the member alone; the new size reaches the settings here, when the
// frame is destroyed.
CMainFrame::~CMainFrame() {
    if (platform::CWinApp* app = platform::CWinApp::Current())
        // At exit nothing is left to tell; the next start takes the default size.
        (void)app->WriteProfileNumber(u"Options", u"FontSize",
                                      static_cast<std::uint32_t>(FontSize));
    Font_.reset();
}

const platform::CommandTable& CMainFrame::ClassCommands() {
    // Built once, on the first call, with the base class's table as its parent, so commands not
    // listed here are still found there. The two pane commands are bound to an empty handler: they
    // count as handled and do nothing.
    static const platform::CommandTable table =
        platform::CommandTable(&platform::CFrameWnd::ClassCommands())
            .On(ID_SHOW_PROJECT, &CMainFrame::ShowProjectWindow)
            .OnUpdate(ID_SHOW_PROJECT, &CMainFrame::UpdateShowProject)
            .On(ID_EDIT_FIND, &CMainFrame::FindCommand)
            .On(ID_FIND_NEXT, &CMainFrame::FindNextCommand)
            .On(ID_APP_ABOUT, &CMainFrame::AboutCommand)
            .On(ID_FILE_NEW_WINDOW, &CMainFrame::NewWindowCommand)
            .On(ID_WINDOW_NEXT, &CMainFrame::NextWindowCommand)
            .On(ID_WINDOW_PREVIOUS, &CMainFrame::PreviousWindowCommand)
            .OnRange(ID_WINDOW_FIRST, ID_WINDOW_LAST, &CMainFrame::WindowCommand)
            .On(ID_NEXT_PANE, &CMainFrame::NoPaneCommand)
            .On(ID_PREV_PANE, &CMainFrame::NoPaneCommand);
    return table;
}

bool CMainFrame::OnCreateFrame() {
    return CreateMenuBar() == 0;
}

int CMainFrame::CreateMenuBar() {
    // The resources are registered first, because the base class is then asked for the menu by its
    // resource number. If that fails, the accelerators stay unset and OnCreateFrame reports
    // failure.
    RegisterAppResources();
    if (!CFrameWnd::CreateMenuBar(IDR_MAINFRAME, IDR_MAINFRAME))
        return -1;
    SetAccelerators(MainFrameAccelerators());
    return 0;
}

// The cast gives null both for no active view and for a view of another kind, so callers test the
// result before using it.
CEditView* CMainFrame::ActiveEditView() const {
    return dynamic_cast<CEditView*>(ActiveView());
}

// Enables the command on the same condition that ShowProjectWindow tests again before it opens the
// dialog.
void CMainFrame::UpdateShowProject(platform::CommandState& state) {
    FrameHost* host = FrameHost::OfProgram();
    state.Enable(host != nullptr && host->Project().Exists());
}

void CMainFrame::ShowProjectWindow() {
    FrameHost* host = FrameHost::OfProgram();
    FileDialogs* dialogs = FileDialogs::OfProgram();
    if (host == nullptr || dialogs == nullptr || !host->Project().Exists())
        return;
    CProjectDialog dialog;
    dialog.SetProject(host->Project());
    dialog.SetFileChooser(
        [dialogs](std::u16string& path, std::u16string& filter, std::u16string_view title) {
            return dialogs->ChooseFile(path, filter, title);
        },
        dialogs->RememberedFilterPointer());
    dialog.DoModal(this);
    // If the caption changed while the dialog was up, the bar is marked for repainting now rather
    // than at the next message.
    RefreshCaption();
}

void CMainFrame::FindCommand() {
    CEditView* view = ActiveEditView();
    if (view == nullptr)
        return;
    CFindDialog dialog(view);
    // From the caret, or from the start of the selection: the first match in
    // the chosen direction is the one the dialog selects.
    TextPos from = view->CaretPosition(), to = from;
    if (view->HasSelection())
        view->SelectedRange(from, to);
    dialog.StartPos = from;
    // The last search's text and options, kept between runs; a word selected
    // on one line is what the user wants to look for.
    SearchSettings settings = SearchSettings::Load();
    // LastSearch is empty until a Find has been confirmed in this run; until then the stored
    // options apply. The stored options have no direction, so the first search of a run is offered
    // downwards.
    const unsigned flags = !LastSearch.empty() ? LastFlags
                                               : (settings.MatchCase ? SEARCH_MATCHCASE : 0u) |
                                                     (settings.WholeWord ? SEARCH_WHOLEWORD : 0u) |
                                                     (settings.Regex ? SEARCH_REGEX : 0u);
    dialog.FindWhat = !LastSearch.empty() ? LastSearch : settings.FindWhat;
    // A selection within one line replaces the text but not the options: from character 4 to 9 it
    // gives the 5 units starting at 4. An empty selection, or one over several lines, leaves the
    // earlier text in place.
    if (from.y == to.y && from.x < to.x)
        dialog.FindWhat.assign(view->LineText(from.y) + from.x,
                               static_cast<std::size_t>(to.x - from.x));
    dialog.MatchCase = (flags & SEARCH_MATCHCASE) != 0;
    dialog.WholeWord = (flags & SEARCH_WHOLEWORD) != 0;
    dialog.Regex = (flags & SEARCH_REGEX) != 0;
    // The dialog counts 0 as up and 1 as down.
    dialog.SearchDirection = (flags & SEARCH_UP) != 0 ? 0 : 1;
    // A cancelled dialog or an empty text leaves LastSearch, LastFlags and the stored settings as
    // they were.
    if (dialog.DoModal(this) != platform::COMMAND_OK || dialog.FindWhat.empty())
        return;
    LastSearch = dialog.FindWhat;
    // Find Next searches as the dialog did: a case-sensitive search for ABC
    // must not end on abc.
    LastFlags = dialog.SearchFlags();
    settings.FindWhat = dialog.FindWhat;
    settings.MatchCase = dialog.MatchCase;
    settings.WholeWord = dialog.WholeWord;
    settings.Regex = dialog.Regex;
    settings.Save();
}

void CMainFrame::FindNextCommand() {
    // The editor view's own Find Next, through its command table.
    if (CEditView* view = ActiveEditView()) {
        // The chain holds the view alone. The frame's own table also has ID_FIND_NEXT, bound to
        // this method, so routing through the frame would come back here without end.
        platform::CommandTarget* chain[] = {view};
        (void)platform::RouteCommand(chain, ID_FIND_NEXT);  // a view without it does nothing
    }
}

void CMainFrame::AboutCommand() {
    CAboutDialog dialog;
    dialog.DoModal(this);
}

void CMainFrame::NewWindowCommand() {
    if (platform::CWinApp* app = platform::CWinApp::Current(); app != nullptr)
        (void)StartCopy(app->ProgramPath(), "--new-window");  // failure ignored
}

bool CMainFrame::StartCopy(std::string_view program, std::string_view arg) {
    return Starter()(program, arg);
}

// Treats all running copies as a ring ordered by process number and asks the neighbours in the
// step's direction, one after another, until one answers that it has come to the front. If none
// does, nothing changes.
void CMainFrame::StepWindow(int step) {
    platform::CWinApp* app = platform::CWinApp::Current();
    if (app == nullptr)
        return;
    std::vector<int> all = app->OtherWindows();
    if (all.empty())
        return;
    const int own = static_cast<int>(::getpid());
    // OtherWindows leaves this process out, so it is added to find its place in the ring. Sorting
    // gives the same order in every copy, so repeated steps in one direction go through all
    // windows.
    all.push_back(own);
    std::sort(all.begin(), all.end());
    const auto at = std::find(all.begin(), all.end(), own) - all.begin();
    const auto count = static_cast<std::ptrdiff_t>(all.size());
    // A copy gone meanwhile is passed over for the one after it.
    for (std::ptrdiff_t k = 1; k < count; ++k) {
        // The remainder of a negative number is negative in C++, hence the added count. With three
        // copies, this one at 0 and step -1, k = 1 gives (-1 + 3) % 3 = 2, the last. As k stays
        // below count, this process is not asked itself.
        const int pid = all[static_cast<std::size_t>(((at + step * k) % count + count) % count)];
        if (platform::InstanceChannel::AskWindow(pid, "front") ==
            platform::InstanceChannel::Answer::Yes)
            return;
    }
}

void CMainFrame::NextWindowCommand() {
    StepWindow(1);
}

void CMainFrame::PreviousWindowCommand() {
    StepWindow(-1);
}

void CMainFrame::WindowCommand(std::uint32_t id) {
    // An id below the first wraps to a large unsigned number and fails the same test as one past
    // the end of the list.
    const std::size_t index = id - ID_WINDOW_FIRST;
    if (index >= ListedWindows.size())
        return;
    // The list includes this window, which is brought forward directly instead of through the
    // channel between copies.
    if (ListedWindows[index] == static_cast<int>(::getpid())) {
        if (platform::CWinApp* app = platform::CWinApp::Current())
            app->BringMainWindowForward();
        return;
    }
    (void)platform::InstanceChannel::AskWindow(ListedWindows[index], "front");
}

void CMainFrame::PreparePopup(std::size_t popupIndex, platform::MenuPopup& popup) {
    CFrameWnd::PreparePopup(popupIndex, popup);
    platform::CWinApp* app = platform::CWinApp::Current();
    if (popupIndex != 0 || app == nullptr)
        return;
    const std::vector<int> others = app->OtherWindows();
    // Cleared before the early return, so that entries of an earlier, longer list cannot be chosen
    // once the other windows are gone.
    ListedWindows.clear();
    if (others.empty())
        return;  // one window: the menu as it always was
    std::vector<std::pair<int, std::u16string>> windows{
        {static_cast<int>(::getpid()), platform::Application::Current().HostTitle()}};
    for (int pid : others) {
        std::u16string title;
        // A copy that does not answer, perhaps because it is just closing, gets no entry.
        if (platform::InstanceChannel::AskWindow(pid, "title", &title) ==
            platform::InstanceChannel::Answer::Yes)
            windows.emplace_back(pid, title);
    }
    // Pairs compare by process number first, which gives the order StepWindow uses.
    std::sort(windows.begin(), windows.end());
    std::vector<platform::MenuItem> items{{0, u"", platform::MENU_SEPARATOR}};
    for (const auto& [pid, title] : windows) {
        // The range holds last - first + 1 ids. If they ran from 10 to 12, the loop would stop
        // once three windows are listed, as 3 > 2.
        if (ListedWindows.size() > ID_WINDOW_LAST - ID_WINDOW_FIRST)
            break;
        // An ampersand is doubled so that the menu shows it as itself: "R&D.txt" becomes
        // "R&&D.txt".
        std::u16string text;
        for (char16_t c : title) {
            text += c;
            if (c == u'&')
                text += u'&';  // no access letter
        }
        // The id comes from the list's size before the process number is added below, so id -
        // ID_WINDOW_FIRST is that window's index in ListedWindows. WindowCommand depends on this
        // order.
        items.push_back({ID_WINDOW_FIRST + static_cast<std::uint32_t>(ListedWindows.size()), text,
                         pid == static_cast<int>(::getpid()) ? platform::MENU_CHECKED : 0u});
        ListedWindows.push_back(pid);
    }
    // Above the separator before Exit.
    auto exit = std::find_if(popup.items.begin(), popup.items.end(), [](const auto& item) {
        return item.command == platform::kCommandAppExit;
    });
    // Stepping back from Exit lands on the separator before it. The new items go in front of that
    // one, so the result reads: new separator, windows, old separator, Exit.
    if (exit != popup.items.begin())
        --exit;
    popup.items.insert(exit, items.begin(), items.end());
}

void CMainFrame::OnTimer(int timerId) {
    CFrameWnd::OnTimer(timerId);
    // Timers fire only when no input waits: the recovery copy never delays a key.
    if (timerId == CRecoveryKeeper::TIMER_ID)
        if (FrameHost* host = FrameHost::OfProgram())
            host->RecoveryTick();
}

bool CMainFrame::OnKeyDown(int key, unsigned modifiers) {
    // F1 is this desktop's help request: the help file, in the desktop's viewer.
    if (key == platform::VK_F1 && modifiers == platform::MOD_NONE) {
        Starter()("xdg-open", HelpFilePath());  // failure ignored, as in the About box
        return true;
    }
    return CFrameWnd::OnKeyDown(key, modifiers);
}

void CMainFrame::PlaceView() {
    platform::CView* view = ActiveView();
    if (view == nullptr || !view->Exists())
        return;
    platform::Rect r = view->WindowRect();
    if (r.top < kCaptionBarHeight) {
        // Only the top edge moves. In a window so low that the view ends at 12, the top becomes 12
        // rather than 20, which leaves a height of 0 and not a negative one.
        r.top = std::min(kCaptionBarHeight, r.bottom);
        view->Move(r);
    }
}

void CMainFrame::OnSize(platform::Size client) {
    CFrameWnd::OnSize(client);
    // Has to follow the base class's handling, because it corrects the rectangle the view has
    // after that.
    PlaceView();
}

void CMainFrame::RefreshCaption() {
    // Only the bar's rectangle is invalidated, not the view. ShownCaption is left alone here;
    // OnPaint sets it once the new caption is drawn.
    if (Exists() && Caption() != ShownCaption)
        InvalidateRect({0, 0, ClientRect().right, kCaptionBarHeight});
}

void CMainFrame::UpdateStatus() {
    platform::MenuBar* bar = GetMenuBar();
    CEditView* view = ActiveEditView();
    if (bar == nullptr || view == nullptr)
        return;
    // Without a document the text counts as unmodified.
    const platform::CDocument* doc = ActiveDocument();
    std::u16string text =
        Status.Compose(*view, doc != nullptr && doc->IsModified(), platform::ActiveCodePage());
    // A command's word first, so that a narrow bar cuts the fields, not it.
    if (!view->StatusNote().empty())
        text = view->StatusNote() + u"  " + text;
    bar->SetStatusText(text);
}

bool CMainFrame::PreTranslateMessage(const platform::Message& message) {
    // Run for each message that comes through, so a changed caption shows up even if nobody
    // announced the change.
    RefreshCaption();
    if (CFrameWnd::PreTranslateMessage(message))
        return true;
    // Tried last, so a key that the base class has already used does not reach this table. The
    // table is built once and kept.
    static const platform::AcceleratorTable desktopKeys = DesktopAccelerators();
    return desktopKeys.Translate(message, *this);
}

void CMainFrame::OnPaint(platform::Surface& surface, const platform::Rect& invalid) {
    CFrameWnd::OnPaint(surface, invalid);
    using platform::SystemColour;
    using platform::SystemColourIndex;
    const platform::Rect bar{0, 0, ClientRect().right, kCaptionBarHeight};
    const platform::Colour back = SystemColour(SystemColourIndex::ActiveCaption);
    surface.FillRect(bar, back);
    // Made at the first paint and kept for later ones. At 96 dpi the height is -(7680 / 720) - 1 =
    // -11. If no font can be made, the surface's current one is used and the next paint tries
    // again.
    if (!CaptionFont) {
        platform::FontDescription d;
        d.SetFaceName(u"Tahoma");
        d.weight = platform::kFontWeightBold;
        d.height = -(platform::LogicalDpi() * 8 * 10 / 720) - 1;
        CaptionFont = platform::Font::Create(d);
    }
    const platform::Font* before = CaptionFont ? surface.SelectFont(CaptionFont.get()) : nullptr;
    surface.SetTextColour(SystemColour(SystemColourIndex::CaptionText));
    surface.SetBackColour(back);
    const int textHeight = surface.Metrics().height;
    const platform::Rect clip{bar.left + 6, bar.top, bar.right - 6, bar.bottom};
    // Centred in height: text 14 pixels high starts at (20 - 14) / 2 = 3. The clip keeps 6 pixels
    // free at either end.
    surface.DrawText({clip.left, (kCaptionBarHeight - textHeight) / 2}, Caption(), clip);
    // The surface gets its earlier font back, so it does not go on using one that belongs to this
    // frame.
    if (CaptionFont)
        surface.SelectFont(before);
    ShownCaption = Caption();
}

void CMainFrame::SetProgramStarter(ProgramStarter starter) {
    // None given: the opener is started for real again.
    if (!starter)
        starter = [](std::string_view program, std::string_view arg) {
            return platform::StartProgram(program, arg);
        };
    Starter() = std::move(starter);
}

std::string CMainFrame::HelpFilePath() {
    std::string folder;
    if (platform::CWinApp* app = platform::CWinApp::Current())
        folder = app->ProgramPath();
    // Keeps the slash: "/opt/bin/prog" gives "/opt/bin/". With no slash, npos + 1 is 0 and the
    // folder is empty.
    folder = folder.substr(0, folder.find_last_of('/') + 1);
    // Installed, the help file lies in the data folder; in the build tree, beside the program.
    const std::filesystem::path installed =
        (std::filesystem::path(folder) / TESSEL_HELP_FROM_BIN / "Tessel.htm").lexically_normal();
    // With an empty folder the path would depend on the current directory, so it is not tried. The
    // fallback below is returned without a check that the file exists.
    if (!folder.empty() && platform::CanReadHostFile(installed.string()))
        return installed.string();
    return folder + "Tessel.htm";
}

namespace {

// Only a web address goes to the opener: a stored value that starts with '-'
// would be read as one of its options, another scheme (file:, a program's own)
// would open what the setting's writer chose. The opener takes no "--".
bool IsWebAddress(std::u16string_view site) {
    std::u16string lower(site);
    for (char16_t& c : lower)
        c = platform::ToLower(c);
    if (!lower.starts_with(u"http://") && !lower.starts_with(u"https://"))
        return false;
    const std::size_t host = lower.find(u"//") + 2;
    if (host >= lower.size() || lower[host] == u'/')
        return false;
    // Blanks and control characters are refused anywhere in the address; characters beyond ASCII
    // pass.
    for (char16_t c : site) {
        if (c <= u' ' || c == 0x7F)
            return false;
    }
    return true;
}

}  // namespace

std::string CMainFrame::WebSiteAddress() {
    if (platform::CWinApp* app = platform::CWinApp::Current()) {
        const std::u16string site = app->ReadProfileString(u"Options", u"WebSite", u"");
        // The address is returned as stored; the lower-case form serves the comparison only, since
        // paths may depend on case.
        if (IsWebAddress(site))
            return platform::ToUtf8(site);
    }
    return kDefaultWebSite;
}
