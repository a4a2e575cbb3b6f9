/*
 * Ties the program together: its name and settings key, the single document template, the recent
 * files and the talk with other running copies. Run calls Start, which lets StartUp build the
 * program and then listens for other copies, and afterwards runs the event loop. Files opened by
 * path go through OpenDocumentFile, which may bring forward a window that already has the file.
 * ExitApplication asks about unsaved changes first and leaves the closing to a posted call.
 */
#include "platform/framework/win_app.h"

#include "platform/framework/doc_template.h"
#include "platform/framework/document.h"
#include "platform/framework/frame_wnd.h"
#include "platform/system/charclass.h"
#include "platform/system/codepage.h"
#include "platform/system/files.h"
#include "platform/system/notify.h"
#include "platform/ui/application.h"
#include "platform/ui/controls/message_box.h"

namespace platform {

namespace {

// The application object constructed last; not owned.
CWinApp* current = nullptr;

}  // namespace

CWinApp::CWinApp() {
    current = this;
}

// The template and what it owns go first, while Current() still returns this object and the other
// members are alive. The pointer is cleared only if no later object has replaced it.
CWinApp::~CWinApp() {
    template_.reset();
    if (current == this) {
        current = nullptr;
    }
}

CWinApp* CWinApp::Current() {
    return current;
}

// Built once, on the first call, and chained to the base class's table. Closing the window runs
// the same handler as Exit, so both ask about unsaved changes.
const CommandTable& CWinApp::ClassCommands() {
    static const CommandTable table =
        CommandTable(&CommandTarget::ClassCommands())
            .On(kCommandFileNew, &CWinApp::OnFileNew)
            .OnRange(kCommandRecentFirst, kCommandRecentLast, &CWinApp::OnOpenRecentFile)
            .On(kCommandAppExit, &CWinApp::OnAppExit)
            .On(kCommandCloseWindow, &CWinApp::OnAppExit);
    return table;
}

// For /opt/Tessel/tessel.exe the name is tessel. Without a slash, npos + 1 wraps to 0 and the
// whole text is the base. A leading dot is no extension, so .tool stays whole; a path ending in a
// slash leaves the earlier name in place.
void CWinApp::SetProgramPath(std::string_view hostPath) {
    programPath_ = hostPath;
    std::string_view base = hostPath.substr(hostPath.find_last_of('/') + 1);
    const std::size_t dot = base.find_last_of('.');
    if (dot != std::string_view::npos && dot > 0) {
        base = base.substr(0, dot);
    }
    if (!base.empty()) {
        appName_ = FromUtf8(base);
    }
}

// The key takes in the application name as it is now, so SetProgramPath has to come first.
void CWinApp::SetRegistryKey(std::u16string_view key) {
    profile_.SetKey(key, appName_);
}

std::uint32_t CWinApp::ReadProfileNumber(std::u16string_view section, std::u16string_view entry,
                                         std::uint32_t defaultValue) {
    // Without a key from SetRegistryKey, the first access settles on one made from the application
    // name alone. The other profile methods and LoadRecentFileList do the same.
    if (profile_.Key().empty())
        profile_.SetKey(u"", appName_);
    return profile_.ReadNumber(section, entry, defaultValue);
}

bool CWinApp::WriteProfileNumber(std::u16string_view section, std::u16string_view entry,
                                 std::uint32_t value) {
    if (profile_.Key().empty())
        profile_.SetKey(u"", appName_);
    return profile_.WriteNumber(section, entry, value);
}

std::u16string CWinApp::ReadProfileString(std::u16string_view section, std::u16string_view entry,
                                          std::u16string_view defaultValue) {
    if (profile_.Key().empty())
        profile_.SetKey(u"", appName_);
    return profile_.ReadString(section, entry, defaultValue);
}

bool CWinApp::WriteProfileString(std::u16string_view section, std::u16string_view entry,
                                 std::u16string_view value) {
    if (profile_.Key().empty())
        profile_.SetKey(u"", appName_);
    return profile_.WriteString(section, entry, value);
}

void CWinApp::LoadRecentFileList(std::size_t entries) {
    if (profile_.Key().empty())
        profile_.SetKey(u"", appName_);
    // Replaces an earlier list, so paths added before this call and not saved are lost.
    recent_ = std::make_unique<RecentFileList>(u"Recent File List", u"File%d", entries,
                                               kCommandRecentFirst);
    recent_->Load(profile_);
}

void CWinApp::SaveRecentFileList() {
    // Without LoadRecentFileList there is no list to save; that call has also made sure of the
    // key.
    if (recent_) {
        recent_->Save(profile_);
    }
}

void CWinApp::AddToRecentFileList(std::u16string_view path) {
    // Only files that are there: a folder or a name that failed to open
    // would come back as an entry that cannot be opened.
    FileAttributes attributes;
    if (recent_ && GetFileAttributes(path, attributes) && attributes.exists &&
        !attributes.directory) {
        recent_->Add(path);
    }
}

// Strips a leading quote and everything from the last remaining quote on: "\a b.txt" x gives \a
// b.txt. With no closing quote only the first one goes. The result points into the caller's text
// and must not outlive it.
std::u16string_view UnquotedPath(std::u16string_view path) {
    if (!path.empty() && path.front() == u'"') {
        path.remove_prefix(1);
        const std::size_t quote = path.find_last_of(u'"');
        if (quote != std::u16string_view::npos) {
            path = path.substr(0, quote);
        }
    }
    return path;
}

void CWinApp::AddDocTemplate(std::unique_ptr<CSingleDocTemplate> docTemplate) {
    template_ = std::move(docTemplate);
}

void CWinApp::SetMainWindow(CFrameWnd* frame) {
    mainWindow_ = frame;
    // The title is chosen at this call, so the names should be set before the main window.
    SetApplicationMessageBox(frame, displayName_.empty() ? appName_ : displayName_);
}

CDocument* CWinApp::FileNew() {
    return template_ ? template_->OpenDocumentFile(u"") : nullptr;
}

// Tries three ways in order: the file is already open here, another copy has it open, or the
// template opens it. The quotes go first, as a quoted path would never equal the document's. After
// a hand-over the result is this window's current document, not the requested one: non-null only
// means the request was dealt with.
CDocument* CWinApp::OpenDocumentFile(std::u16string_view path) {
    if (!template_) {
        return nullptr;
    }
    // Used whole, never cut to a prefix: a shortened path names another file.
    path = UnquotedPath(path);
    CDocument* doc = template_->Document();
    if (doc != nullptr && !path.empty() && EqualNoCase(doc->PathName(), path)) {
        // Already open: nothing is read, unsaved changes stay.
        BringMainWindowForward();
        return doc;
    }
    // Open in another window: that window comes forward, this one stays as it is.
    if (!standAlone_ && !path.empty() && doc != nullptr &&
        InstanceChannel::HandOver(path, 2000, false))
        return doc;
    return template_->OpenDocumentFile(path);
}

CDocument* CWinApp::OpenRecentFile(std::size_t index) {
    if (!recent_ || index >= recent_->Size()) {
        return nullptr;
    }
    // A copy, since opening the file may change the list.
    const std::u16string path = recent_->Entry(index);
    CDocument* doc = OpenDocumentFile(path);
    // A file shown by another copy gives a non-null result and keeps its entry.
    if (doc == nullptr) {
        // The list may have changed meanwhile; remove the entry by its path.
        for (std::size_t i = 0; i < recent_->Size(); ++i) {
            if (recent_->Entry(i) == path) {
                recent_->Remove(i);
                break;
            }
        }
    }
    return doc;
}

// The first command id of the range is index 0; OpenRecentFile checks the upper end.
void CWinApp::OnOpenRecentFile(std::uint32_t id) {
    OpenRecentFile(id - kCommandRecentFirst);
}

// True means the exit is agreed, not that it is done. If the user cancels the save prompt, nothing
// has changed and the program goes on.
bool CWinApp::ExitApplication() {
    if (exiting_) {
        return true;
    }
    if (template_ && template_->Document() != nullptr && !template_->Document()->SaveModified()) {
        return false;
    }
    // Set before the closing is posted, so a second exit command arriving in between neither
    // prompts again nor posts it twice.
    exiting_ = true;
    // The frame may be the one running this command: it goes once the
    // handler has returned.
    auto finish = [this] {
        if (template_) {
            template_->CloseAll();
        }
        mainWindow_ = nullptr;
        SaveRecentFileList();
        channel_.Close();
        if (Application::Exists()) {
            Application::Current().Quit(0);
        }
    };
    if (Application::Exists()) {
        // The call holds this object's address, so the object must live until the loop has run it.
        Application::Current().PostCall(finish);
    } else {
        finish();
    }
    return true;
}

void CWinApp::BeginWaitCursor() {
    if (Application::Exists())
        Application::Current().BeginWaitCursor();
}

void CWinApp::EndWaitCursor() {
    if (Application::Exists())
        Application::Current().EndWaitCursor();
}

// Keeps the outcome in handedOver_, as HandOverToRunningCopy does. A stand-alone copy asks nobody
// and leaves that flag as it was.
bool CWinApp::ActivateRunningCopy(std::u16string_view caption) {
    if (standAlone_)
        return false;
    handedOver_ = InstanceChannel::ActivateRunning(caption);
    return handedOver_;
}

bool CWinApp::HandOverToRunningCopy(std::u16string_view path) {
    if (standAlone_)
        return false;
    handedOver_ = InstanceChannel::HandOver(path);
    return handedOver_;
}

void CWinApp::BringMainWindowForward() {
    if (mainWindow_ == nullptr || !Application::Exists())
        return;
    if (mainWindow_->IsEnabled())
        Application::Current().BringToTop(*mainWindow_);
    Application::Current().GetBackend().Raise();
}

// Answers true only if take is false and this window already shows the path, ignoring case.
// Otherwise nothing is opened or raised here. The reply is given before this returns.
void CWinApp::TakeHandedPath(std::u16string_view path, bool take,
                             std::function<void(bool shown)> reply) {
    const CDocument* doc = template_ ? template_->Document() : nullptr;
    const bool open =
        !take && doc != nullptr && !path.empty() && EqualNoCase(doc->PathName(), path);
    if (open)
        BringMainWindowForward();
    reply(open);
}

std::vector<int> CWinApp::OtherWindows() const {
    return standAlone_ ? std::vector<int>{} : InstanceChannel::OtherCopies();
}

// Every branch answers through reply, an unknown verb with false. For "exit" the answer comes
// later, so the posted call keeps its own copy of reply.
void CWinApp::AnswerWindowRequest(std::string_view verb, InstanceChannel::WindowReply reply) {
    if (verb == "front") {
        BringMainWindowForward();
        reply(true, {});
    } else if (verb == "title") {
        reply(mainWindow_ != nullptr, Application::Current().HostTitle());
    } else if (verb == "exit") {
        // From the loop: the save prompt runs its own, and the asking copy
        // waits for the answer.
        Application::Current().PostCall([this, reply] {
            BringMainWindowForward();
            reply(ExitApplication(), {});
        });
    } else {
        reply(false, {});
    }
}

bool CWinApp::ExitAllWindows() {
    // The user may take a while over a save prompt in another window.
    constexpr int kPromptWaitMs = 30 * 60 * 1000;
    // Windows are asked one at a time, and this one goes last. The first No ends the round and
    // keeps this window open, but windows that agreed earlier are not called back. Any other
    // answer than No lets the round go on.
    for (int pid : OtherWindows()) {
        if (InstanceChannel::AskWindow(pid, "exit", nullptr, kPromptWaitMs) ==
            InstanceChannel::Answer::No)
            return false;
    }
    return ExitApplication();
}

bool CWinApp::ListenForOtherCopies() {
    if (standAlone_)
        return false;
    auto opener = [this](std::u16string_view path, bool take, InstanceChannel::Reply reply) {
        TakeHandedPath(path, take, std::move(reply));
    };
    const bool ok = channel_.Listen(
        [](std::u16string_view caption) {
            if (!Application::Exists())
                return false;
            Application& app = Application::Current();
            for (Window* w : app.TopLevelWindows()) {
                // The whole caption must match, including case; only the first matching window is
                // raised.
                if (w->Caption() != caption)
                    continue;
                // A disabled window has a modal dialog over it: the dialog stays
                // on top, the program's window is shown and raised as it is.
                if (w->IsEnabled()) {
                    app.BringToTop(*w);
                }
                w->Show(true);
                app.GetBackend().Raise();
                return true;
            }
            return false;
        },
        opener,
        [this](std::string_view verb, InstanceChannel::WindowReply reply) {
            AnswerWindowRequest(verb, std::move(reply));
        });
    // The timer needs a frame, so StartUp must have called SetMainWindow by now. Without one the
    // channel still listens, but no timer is set.
    if (ok && mainWindow_ != nullptr) {
        mainWindow_->SetTimer(CFrameWnd::kInstanceTimer, 250);
    }
    return ok;
}

void CWinApp::AnswerOtherCopies() {
    channel_.Poll();
}

// The message sink is in place before StartUp so that messages from there can be shown; without an
// Application they are dropped. A failed start closes the documents and never listens. Failing to
// listen does not stop the program.
bool CWinApp::Start() {
    SetMessageSink([](std::u16string_view text) {
        if (Application::Exists()) {
            AppMessageBox(text, MessageButtons::Ok, MessageIcon::Exclamation);
        }
    });
    InstallDialogAutomation();
    if (!StartUp()) {
        if (template_)
            template_->CloseAll();
        mainWindow_ = nullptr;
        return false;
    }
    ListenForOtherCopies();
    return true;
}

int CWinApp::Run(Application& app) {
    if (!Start()) {
        return 1;
    }
    app.Run();
    // After an agreed exit the posted call does the closing, so this is only for a loop that ended
    // in another way.
    if (!exiting_ && template_) {
        template_->CloseAll();  // input ran out: no normal exit, nothing saved
    }
    mainWindow_ = nullptr;
    channel_.Close();
    return Application::Current().ExitCode();
}

}  // namespace platform
