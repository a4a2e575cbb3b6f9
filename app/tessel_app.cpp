#include "app/tessel_app.h"

#include "app/app_resources.h"
#include "app/main_frame.h"
#include "app/recovery_keeper.h"
#include "app/sample_doc.h"
#include "app/sample_view.h"
#include "dialogs/file_browser_dialog.h"
#include "platform/framework/doc_template.h"
#include "platform/framework/save_prompt.h"
#include "platform/system/charclass.h"
#include "platform/system/codepage.h"
#include "platform/system/devicepath.h"
#include "platform/system/errors.h"
#include "platform/system/file_errors.h"
#include "platform/system/files.h"
#include "platform/system/notify.h"
#include "platform/system/progress.h"
#include "platform/system/splitpath.h"
#include "platform/system/termination_signals.h"
#include "platform/ui/application.h"
#include "platform/ui/controls/message_box.h"
#include "platform/ui/message.h"

namespace {

constexpr std::u16string_view kFrameCaption = u"Tessel";
constexpr std::u16string_view kNoWorkingFolderText =
    u"\r\nThe folder Tessel was started in has been deleted or has too long a path, so this "
    u"name does not say where the file is. Give its whole path.";

}  // namespace

CTesselApp::CTesselApp() = default;

CTesselApp::~CTesselApp() {
    // First the keeper stops asking this thread, which will not come back to
    // its loop: clearing the handler then waits for one that runs without it
    // waiting for this thread in turn.
    if (Recovery_)
        Recovery_->StopAnsweringSignals();
    platform::SetTerminationHandler(nullptr);
}

CTesselApp* CTesselApp::Current() {
    return dynamic_cast<CTesselApp*>(platform::CWinApp::Current());
}

const platform::CommandTable& CTesselApp::ClassCommands() {
    static const platform::CommandTable table =
        platform::CommandTable(&platform::CWinApp::ClassCommands())
            .On(platform::kCommandFileNew, &CTesselApp::NewSourceFileCommand)
            .On(ID_FILE_NEW_SOURCE, &CTesselApp::NewSourceFileCommand)
            .On(ID_FILE_NEW_PROJECT, &CTesselApp::NewProjectCommand)
            .On(platform::kCommandFileOpen, &CTesselApp::OpenCommand)
            .On(platform::kCommandAppExit, &CTesselApp::ExitAllCommand)
            .OnRange(platform::kCommandRecentFirst, platform::kCommandRecentLast,
                     &CTesselApp::OpenRecentCommand);
    return table;
}

CMainFrame* CTesselApp::Frame() const {
    return dynamic_cast<CMainFrame*>(MainWindow());
}

std::u16string CTesselApp::HostTitle(std::u16string_view caption) {
    const CTesselApp* app = Current();
    const CSampleDoc* doc = app != nullptr ? app->Document() : nullptr;
    if (doc == nullptr || doc->Title().empty())
        return std::u16string(caption);
    const std::u16string& title = doc->Title();
    const std::u16string named = (doc->IsModified() ? u"*" : u"") + title;
    std::u16string out(caption);
    if (caption == kFrameCaption)
        return named + u" - " + out;
    if (const std::size_t at = out.find(title); at != std::u16string::npos)
        out.replace(at, title.size(), named);
    else
        out += u" - " + named;
    // One form on every path: the program's name last, also where the
    // caption holds the document's title alone (after File > Open).
    const std::u16string suffix = u" - " + std::u16string(kFrameCaption);
    if (!out.ends_with(suffix))
        out += suffix;
    return out;
}

// The template owns the way to the document, so this is null until StartUp has added the template
// and a document has been made.
CSampleDoc* CTesselApp::Document() const {
    return DocTemplate() != nullptr ? dynamic_cast<CSampleDoc*>(DocTemplate()->Document())
                                    : nullptr;
}

CSampleView* CTesselApp::View() const {
    CMainFrame* frame = Frame();
    return frame != nullptr ? dynamic_cast<CSampleView*>(frame->ActiveEditView()) : nullptr;
}

bool CTesselApp::ActivateRunningInstance() {
    return ActivateRunningCopy(kFrameCaption);
}

// Keeps the final slash, so a file name can be appended directly: /opt/tessel/bin gives
// /opt/tessel/. A program path without a slash gives an empty string.
std::string CTesselApp::ProgramFolder() const {
    const std::string& program = ProgramPath();
    const std::size_t slash = program.find_last_of('/');
    return slash == std::string::npos ? std::string() : program.substr(0, slash + 1);
}

bool CTesselApp::WriteRegistryString(platform::SettingsRoot root, std::u16string_view key,
                                     std::u16string_view valueName, std::u16string_view text) {
    platform::SettingsStore& store = platform::SettingsStore::Instance();
    // The key has to exist before its value; when it cannot be made, the write is not tried and
    // the result is false.
    return store.CreateKey(root, key) && store.WriteString(root, key, valueName, text);
}

void CTesselApp::RegisterFileTypes() {
    // The program is started by its real path, whatever its file is called.
    const std::u16string program = platform::FromUtf8(ProgramPath());
    // The quotes keep a program path with spaces in one piece; %1 is where the shell puts the file
    // to open.
    const std::u16string command = u"\"" + program + u"\" %1";
    // In the form "program, -101" the minus sign marks the number as a resource id rather than a
    // position among the icons.
    const auto icon = [&](std::u16string_view number) {
        return program + u", -" + std::u16string(number);
    };
    // Two kinds of key: an extension names a file class, and the class key holds the description,
    // the open command and the icon. Another extension for an existing class needs only its own
    // row.
    const struct {
        std::u16string_view key;
        std::u16string value;
    } entries[] = {
        {u".c", u"tessel_file"},
        {u".cpp", u"tessel_file"},
        {u".rc", u"tessel_file"},
        {u"tessel_file", u"Tessel File"},
        {u".h", u"tessel_header_file"},
        {u"tessel_header_file", u"Tessel Header File"},
        {u"tessel_file\\Shell\\Open\\Command", command},
        {u"tessel_file\\DefaultIcon", icon(u"101")},
        {u".h", u"tessel_header_file"},
        {u"tessel_header_file", u"Tessel Header File"},
        {u"tessel_header_file\\Shell\\Open\\Command", command},
        {u"tessel_header_file\\DefaultIcon", icon(u"102")},
        {u".dsp", u"tessel_project_file"},
        {u".vcxproj", u"tessel_project_file"},
        {u".csp", u"tessel_project_file"},
        {u"tessel_project_file", u"Tessel Project File"},
        {u"tessel_project_file\\Shell\\Open\\Command", command},
        {u"tessel_project_file\\DefaultIcon", icon(u"103")},
    };
    // The results are not looked at: the start goes on even when an entry cannot be written. The
    // same entries are written again at each start that gets this far, so they follow the program
    // when it is moved.
    for (const auto& entry : entries)
        WriteRegistryString(platform::SettingsRoot::Classes, entry.key, u"", entry.value);
}

bool CTesselApp::StartUp() {
    BeginWaitCursor();
    RegisterAppResources();
    // A path is never dropped: a running copy shows it, or this one opens it.
    // Without one, the running copy comes to the front as before.
    const std::u16string handOver = PathToHandOver();
    const bool handed = NewWindow_ ? false
                        : CommandLine().empty() && UnusableCommandLine_.empty()
                            ? ActivateRunningInstance()
                            : !handOver.empty() && HandOverToRunningCopy(handOver);
    if (handed) {
        EndWaitCursor();
        return false;
    }
    SetRegistryKey(u"Brannock Tessel");
    SetDisplayName(kFrameCaption);
    // The framework's save asks for a name with the program's own dialog.
    platform::SetSaveNameDialog([](std::u16string& path) {
        CTesselApp* app = CTesselApp::Current();
        std::u16string filter;
        return app != nullptr && app->AskSaveAsPath(std::u16string(path), path, filter);
    });
    RegisterFileTypes();
    LoadRecentFileList(3);
    AddDocTemplate(std::make_unique<platform::CSingleDocTemplate>(
        IDR_MAINFRAME, kTemplateString, [] { return std::make_unique<CSampleDoc>(); },
        [] { return std::make_unique<CMainFrame>(); },
        [] { return std::make_unique<CSampleView>(); }));
    FileNew();
    EndWaitCursor();
    platform::Application::Current().SetHostTitleFormat(&CTesselApp::HostTitle);
    if (MainWindow() == nullptr)
        return false;  // no window, or its menu bar, could be made
    if (CSampleView* view = View()) {
        view->SetFocus();
        // Scripts read the editor's caret (expect-caret) from here.
        platform::Application::Current().GetAutomation().caretPosition = [](int& character,
                                                                            int& line) {
            CTesselApp* app = CTesselApp::Current();
            CSampleView* v = app != nullptr ? app->View() : nullptr;
            if (v == nullptr)
                return false;
            character = v->CaretPosition().x;
            line = v->CaretPosition().y;
            return true;
        };
    }

    // The status line follows whatever changed since the screen was last shown.
    platform::Application::Current().SetIdleHandler([] {
        if (CTesselApp* app = CTesselApp::Current())
            if (CMainFrame* frame = app->Frame())
                frame->UpdateStatus();
    });
    platform::Application::Current().GetAutomation().statusText = [](std::u16string& text) {
        CTesselApp* app = CTesselApp::Current();
        CMainFrame* frame = app != nullptr ? app->Frame() : nullptr;
        if (frame == nullptr || frame->GetMenuBar() == nullptr)
            return false;
        frame->UpdateStatus();
        text = frame->GetMenuBar()->StatusText();
        return true;
    };

    // Long work (a big load or save, Replace All over many lines, a big
    // import) says how far it has come in the status line, painted at once:
    // the loop does not run until it ends.
    platform::SetProgressSink([](std::u16string_view what, int percent) {
        CTesselApp* app = CTesselApp::Current();
        CMainFrame* frame = app != nullptr ? app->Frame() : nullptr;
        platform::MenuBar* bar = frame != nullptr ? frame->GetMenuBar() : nullptr;
        if (bar == nullptr || !bar->Exists())
            return;
        if (percent < 0) {
            frame->UpdateStatus();
            return;
        }
        bar->SetStatusText(std::u16string(what) + u" " +
                           platform::FromUtf8(std::to_string(percent)) + u"%");
        platform::Application& ui = platform::Application::Current();
        ui.PaintWindow(*bar);
        ui.Present();
    });
    platform::Application::Current().SetFileDropHandler([](std::u16string_view path, int order) {
        if (CTesselApp* app = CTesselApp::Current())
            app->OpenDroppedFile(path, order);
    });
    // Back from another program: the open file may have been changed there.
    platform::Application::Current().SetActivateHandler([] {
        CTesselApp* app = CTesselApp::Current();
        if (app != nullptr && app->Document() != nullptr &&
            platform::Application::Current().ModalDepth() == 0)
            app->Document()->CheckDiskChange();
    });

    if (!UnusableCommandLine_.empty()) {
        platform::ShowMessageBox(
            MainWindow(),
            UnusableCommandLine_ +
                std::u16string(NoWorkingFolder_ ? kNoWorkingFolderText : kUnusableNameText),
            u"", platform::MessageButtons::Ok, platform::MessageIcon::Exclamation);
        return false;
    }
    const std::u16string commandLine = CommandLine();
    if (!commandLine.empty()) {
        // Taken whole and unchanged: a quoted project path is opened as a file.
        if (!OpenProjectByExtension(commandLine)) {
            const std::u16string_view path = platform::UnquotedPath(commandLine);
            if (IsFileToCreate(path))
                StartNewFile(path);
            else if (OpenDocumentFile(commandLine) == nullptr)
                return false;  // the user has been told why
        }
    } else {
        FileNew();
    }
    StartRecovery();
    MainWindow()->SetCaption(kFrameCaption);
    if (CMainFrame* frame = Frame())
        frame->RefreshCaption();
    return true;
}

void CTesselApp::RecoveryTick() {
    if (Recovery_ != nullptr)
        Recovery_->OnIdle();
}

void CTesselApp::StartRecovery() {
    CSampleDoc* doc = Document();
    if (doc == nullptr || MainWindow() == nullptr)
        return;
    Recovery_ = std::make_unique<CRecoveryKeeper>(*doc);
    doc->SetObserver(Recovery_.get());
    Recovery_->OfferLeftCopies();
    MainWindow()->SetTimer(CRecoveryKeeper::TIMER_ID, CRecoveryKeeper::PERIOD_MS);
    platform::SetTerminationHandler(
        [keeper = Recovery_.get()](int) { keeper->OnTerminationSignal(); });
}

std::u16string CTesselApp::PathToHandOver() const {
    const std::u16string commandLine = CommandLine();
    if (commandLine.empty() || !UnusableCommandLine_.empty() ||
        ProjectKindOf(commandLine) != ProjectKind::None)
        return {};
    const std::u16string path(platform::UnquotedPath(commandLine));
    platform::FileAttributes attributes;
    if (!platform::GetFileAttributes(path, attributes) || !attributes.exists ||
        attributes.directory)
        return {};
    const platform::File file =
        platform::File::Open(path, platform::FileAccess::Read, platform::FileShare::Read,
                             platform::FileCreate::OpenExisting);
    return file.IsOpen() ? path : std::u16string();
}

void CTesselApp::TakeHandedPath(std::u16string_view path, bool take,
                                std::function<void(bool shown)> reply) {
    CSampleDoc* doc = Document();
    if (!take || doc == nullptr) {
        CWinApp::TakeHandedPath(path, take, std::move(reply));
        return;
    }
    // Only the start-up state: nothing of the user's may be replaced or asked about.
    const bool fresh = platform::Application::Current().ModalDepth() == 0 &&
                       doc->PathName().empty() && !doc->IsModified() && !Project_.Exists();
    if (!fresh || ProjectKindOf(path) != ProjectKind::None) {
        reply(false);
        return;
    }
    // Opened from the loop, not from inside the answer to the other copy.
    platform::Application::Current().PostCall(
        [this, file = std::u16string(path), reply = std::move(reply)] {
            CSampleDoc* opened = OpenDocumentFile(file) != nullptr ? Document() : nullptr;
            const bool shown = opened != nullptr && !opened->PathName().empty() &&
                               platform::EqualNoCase(opened->PathName(), file);
            if (shown) {
                RefreshCaption();
                FocusEditor();
                BringMainWindowForward();
            }
            reply(shown);
        });
}

// True for \Docs\new.cpp when \Docs is a folder and new.cpp is not in it. A bare new.cpp, without
// any folder, and a path ending in a slash are refused, as is a name that already exists.
bool CTesselApp::IsFileToCreate(std::u16string_view path) {
    platform::FileAttributes attributes;
    if (path.empty() || (platform::GetFileAttributes(path, attributes) && attributes.exists))
        return false;
    // Only in a folder that is there: a name in a missing folder is a mistake.
    const std::size_t slash = path.find_last_of(u"\\/");
    if (slash == std::u16string_view::npos || slash + 1 == path.size())
        return false;
    // For \new.cpp the slash is at 0 and is itself the folder; cutting before it would leave an
    // empty name.
    const std::u16string_view folder = slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
    return platform::GetFileAttributes(folder, attributes) && attributes.exists &&
           attributes.directory;
}

// Gives the empty document from StartUp its name instead of making another one. The language must
// be chosen before the views are updated, since they colour by it.
void CTesselApp::StartNewFile(std::u16string_view path) {
    CSampleDoc* doc = Document();
    if (doc == nullptr)
        return;
    doc->SetNewPathName(path);
    CSampleDoc::ChooseLanguage(path);
    doc->UpdateAllViewsInitial();  // coloured by the name's language
}

std::u16string CTesselApp::InitialFolder() const {
    // An open project decides before the document does, even when the document lies elsewhere.
    if (const ProjectManager* project = Project_.Get())
        return project->GetProjectFolder();
    if (CSampleDoc* doc = Document(); doc != nullptr && !doc->PathName().empty()) {
        std::u16string folder;
        platform::SplitPath(doc->PathName(), &folder, nullptr, nullptr);
        if (!folder.empty() && folder.back() == u'\\')
            folder.pop_back();
        return folder;
    }
    // Empty means no preference; the callers then take \My Documents.
    return {};
}

// The view can outlive its window, so both are tested before it gets the focus.
void CTesselApp::FocusEditor() {
    CSampleView* view = View();
    if (view == nullptr || !view->Exists())
        return;
    view->SetFocus();
}

void CTesselApp::RefreshCaption() {
    if (CMainFrame* frame = Frame())
        frame->RefreshCaption();
}

bool CTesselApp::ShowFileDialog(std::u16string& path, std::u16string& filter,
                                std::u16string_view title, const std::u16string* saveName) {
    CFileBrowserDialog dialog;
    for (const FileDialogFilter& row : kFileDialogFilters)
        dialog.AddFilter(row.description, row.pattern);
    dialog.SetInitialFolder(path);
    dialog.SetInitialFilter(filter);
    dialog.SetTitle(title);
    // A name only from the user: never the first file of the folder.
    dialog.SetNameFromFirstFile(false);
    if (saveName != nullptr) {
        dialog.SetInitialName(*saveName);
        dialog.SetOverwritePrompt(true);
    }
    if (dialog.DoModal(MainWindow()) != platform::COMMAND_OK)
        return false;
    std::u16string chosen;
    if (!dialog.GetChosenPath(chosen))
        return false;
    path = std::move(chosen);
    filter = dialog.GetChosenFilter();
    return true;
}

bool CTesselApp::AskSaveAsPath(std::u16string_view proposal, std::u16string& path,
                               std::u16string& filter) {
    std::u16string folder;
    std::u16string name(proposal);
    if (const std::size_t sep = proposal.find_last_of(u'\\'); sep != std::u16string_view::npos) {
        platform::SplitPath(proposal, &folder, nullptr, nullptr);
        name = proposal.substr(sep + 1);
    }
    if (folder.empty())
        folder = u"\\My Documents";
    // The document's own name, never a neighbour's.
    if (!ShowFileDialog(folder, filter, u"Save As", &name))
        return false;
    // ShowFileDialog has replaced the folder with the full chosen path.
    path = std::move(folder);
    return true;
}

// False says only that no project was opened, for whatever reason; the callers then try the path
// as an ordinary file.
bool CTesselApp::OpenProjectByExtension(std::u16string_view path) {
    BeginWaitCursor();
    const bool opened = Project_.OpenProject(path) == ProjectOpenResult::Opened;
    EndWaitCursor();
    if (opened) {
        AddToRecentFileList(path);
        if (CMainFrame* frame = Frame())
            frame->ShowProjectWindow();
    }
    return opened;
}

void CTesselApp::NewSourceFileCommand() {
    FileNew();
    RefreshCaption();
    FocusEditor();
}

void CTesselApp::OpenCommand() {
    std::u16string path = InitialFolder();
    if (path.empty())
        path = u"\\My Documents";
    std::u16string filter = Filter;
    if (!ShowFileDialog(path, filter, u"Open"))
        return;
    Filter = filter;
    OpenChosenFile(path);
}

void CTesselApp::OpenChosenFile(std::u16string_view path) {
    bool opened = OpenProjectByExtension(path);
    if (!opened) {
        platform::CDocument* doc = OpenDocumentFile(path);
        opened = doc != nullptr;
        if (opened && MainWindow())
            MainWindow()->SetCaption(doc->Title());
    }
    // A failed open is no recent file: it would only fail again.
    if (opened)
        AddToRecentFileList(path);
    RefreshCaption();
    FocusEditor();
}

void CTesselApp::OpenDroppedFile(std::u16string_view hostPath, int order) {
    const std::string path = platform::ToUtf8(hostPath);
    if (order > 0) {
        // The others each in a window of their own, as named on a command
        // line (a window that has one open already comes to the front). They
        // need nothing of this window, so they start also while the first
        // one's save prompt is up.
        (void)CMainFrame::StartCopy(ProgramPath(), path);  // failure ignored, as New Window's
        return;
    }
    // Not under a dialog: it has the window's input to itself.
    if (platform::Application::Current().ModalDepth() > 0)
        return;
    OpenChosenFile(platform::HostToDevice(path));  // asks to save this window's changes first
}

void CTesselApp::NewProjectCommand() {
    std::u16string filter = u"*.csp";
    std::u16string path = InitialFolder();
    if (path.empty())
        path = u"\\My Documents";  // the user's folder, not the root, as Open does
    // The old project goes before the dialog, also when it is cancelled.
    ProjectManager& project = Project_.MakeNew();
    project.SetProjectType(u"CSP");
    if (!ShowFileDialog(path, filter, u"New Project"))
        return;
    Filter = filter;
    path = ForceExtension(path, u"csp");
    // The forced name may be a project that exists: an empty one must not
    // replace it unasked. No ends the command as a cancel does.
    if (platform::FileAttributes existing;
        platform::GetFileAttributes(path, existing) && !existing.directory &&
        platform::ShowMessageBox(
            MainWindow(),
            platform::ShownPath(path) + u" already exists.\r\nDo you want to replace it?", u"",
            platform::MessageButtons::YesNo,
            platform::MessageIcon::Exclamation) != platform::ANSWER_YES)
        return;
    project.SetProjectPath(path);
    platform::SetLastError(platform::ErrNone);
    if (!project.Save()) {
        // A write error has been shown; a file that could not be made at all
        // is said here rather than passed over.
        platform::FileAttributes attributes;
        if (!platform::GetFileAttributes(path, attributes))
            platform::ShowUserMessage(platform::FileErrorText(platform::LastError(), path));
    }
    AddToRecentFileList(path);
    if (CMainFrame* frame = Frame())
        frame->ShowProjectWindow();
}

void CTesselApp::OpenRecentCommand(std::uint32_t id) {
    platform::RecentFileList* recent = RecentFiles();
    const std::size_t index = id - platform::kCommandRecentFirst;
    if (recent == nullptr || index >= recent->Size())
        return;
    const std::u16string path = recent->Entry(index);
    bool opened = false;
    if (ProjectKindOf(path) != ProjectKind::None) {
        BeginWaitCursor();
        opened = Project_.OpenProject(path) == ProjectOpenResult::Opened;
        EndWaitCursor();
        if (opened) {
            if (CMainFrame* frame = Frame())
                frame->ShowProjectWindow();
        }
    } else {
        opened = OpenRecentFile(index) != nullptr;  // a failed one leaves the list
        if (opened)
            if (CSampleView* view = View())
                view->RestorePlace();
    }
    RefreshCaption();
    if (opened)
        AddToRecentFileList(path);
    FocusEditor();
}

// Expects the extension without its dot: demo.txt with csp gives demo.csp, and an empty path gives
// just .csp.
std::u16string ForceExtension(std::u16string_view path, std::u16string_view extension) {
    std::u16string out(path);
    // A final dot goes first, so that demo.txt. loses .txt as well and not merely the dot.
    if (!out.empty() && out.back() == u'.')
        out.pop_back();
    // Only the file's own extension goes: v1.0\demo gives v1.0\demo.csp.
    out = platform::WithoutExtension(out);
    // Adds the dot only when the stem does not already end in one, so there are never two before
    // the extension.
    if (out.empty() || out.back() != u'.')
        out += u'.';
    out += extension;
    return out;
}
