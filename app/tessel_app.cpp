#include "app/tessel_app.h"

#include "app/app_resources.h"
#include "app/main_frame.h"
#include "app/sample_doc.h"
#include "app/sample_view.h"
#include "platform/framework/doc_template.h"
#include "platform/system/codepage.h"
#include "platform/system/splitpath.h"
#include "platform/ui/application.h"
#include "platform/ui/message.h"

namespace {

constexpr std::u16string_view kFrameCaption = u"Tessel";

}  // namespace

CTesselApp::CTesselApp() = default;

CTesselApp::~CTesselApp() = default;

CTesselApp* CTesselApp::Current() {
    return dynamic_cast<CTesselApp*>(platform::CWinApp::Current());
}

const platform::CommandTable& CTesselApp::ClassCommands() {
    static const platform::CommandTable table =
        platform::CommandTable(&platform::CWinApp::ClassCommands())
            .On(platform::kCommandFileNew, &CTesselApp::NewSourceFileCommand)
            .On(ID_FILE_NEW_SOURCE, &CTesselApp::NewSourceFileCommand)
            .OnRange(platform::kCommandRecentFirst, platform::kCommandRecentLast,
                     &CTesselApp::OpenRecentCommand);
    return table;
}

CMainFrame* CTesselApp::Frame() const {
    return dynamic_cast<CMainFrame*>(MainWindow());
}

CSampleDoc* CTesselApp::Document() const {
    return DocTemplate() != nullptr ? dynamic_cast<CSampleDoc*>(DocTemplate()->Document())
                                    : nullptr;
}

CSampleView* CTesselApp::View() const {
    CMainFrame* frame = Frame();
    return frame != nullptr ? frame->ActiveSampleView() : nullptr;
}

bool CTesselApp::ActivateRunningInstance() {
    return ActivateRunningCopy(kFrameCaption);
}

std::string CTesselApp::ProgramFolder() const {
    const std::string& program = ProgramPath();
    const std::size_t slash = program.find_last_of('/');
    return slash == std::string::npos ? std::string() : program.substr(0, slash + 1);
}

bool CTesselApp::WriteRegistryString(platform::SettingsRoot root, std::u16string_view key,
                                     std::u16string_view valueName, std::u16string_view text) {
    platform::SettingsStore& store = platform::SettingsStore::Instance();
    return store.CreateKey(root, key) && store.WriteString(root, key, valueName, text);
}

void CTesselApp::RegisterFileTypes() {
    // The program is started by its real path, whatever its file is called.
    const std::u16string program = platform::FromUtf8(ProgramPath());
    const std::u16string command = u"\"" + program + u"\" %1";
    const auto icon = [&](std::u16string_view number) {
        return program + u", -" + std::u16string(number);
    };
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
        {u".csp", u"tessel_project_file"},
        {u"tessel_project_file", u"Tessel Project File"},
        {u"tessel_project_file\\Shell\\Open\\Command", command},
        {u"tessel_project_file\\DefaultIcon", icon(u"103")},
    };
    for (const auto& entry : entries)
        WriteRegistryString(platform::SettingsRoot::Classes, entry.key, u"", entry.value);
}

bool CTesselApp::StartUp() {
    BeginWaitCursor();
    RegisterAppResources();
    if (ActivateRunningInstance()) {
        EndWaitCursor();
        return false;
    }
    SetRegistryKey(u"Brannock Tessel");
    RegisterFileTypes();
    LoadRecentFileList(3);
    AddDocTemplate(std::make_unique<platform::CSingleDocTemplate>(
        IDR_MAINFRAME, kTemplateString, [] { return std::make_unique<CSampleDoc>(); },
        [] { return std::make_unique<CMainFrame>(); },
        [] { return std::make_unique<CSampleView>(); }));
    FileNew();
    EndWaitCursor();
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

    const std::u16string commandLine = CommandLine();
    if (!commandLine.empty()) {
        if (OpenDocumentFile(commandLine) == nullptr)
            return false;  // the user has been told why
    } else {
        FileNew();
    }
    MainWindow()->SetCaption(kFrameCaption);
    if (CMainFrame* frame = Frame())
        frame->RefreshCaption();
    return true;
}

std::u16string CTesselApp::InitialFolder() const {
    if (const ProjectManager* project = Project_.Get())
        return project->GetProjectFolder();
    if (CSampleDoc* doc = Document(); doc != nullptr && !doc->PathName().empty()) {
        std::u16string folder;
        platform::SplitPath(doc->PathName(), &folder, nullptr, nullptr);
        if (!folder.empty() && folder.back() == u'\\')
            folder.pop_back();
        return folder;
    }
    return {};
}

void CTesselApp::FocusEditor() {
    CSampleView* view = View();
    if (view == nullptr || !view->Exists())
        return;
    view->SetFocus();
}

void CTesselApp::NewSourceFileCommand() {
    FileNew();
    if (CMainFrame* frame = Frame())
        frame->RefreshCaption();
    FocusEditor();
}

void CTesselApp::OpenRecentCommand(std::uint32_t id) {
    platform::RecentFileList* recent = RecentFiles();
    const std::size_t index = id - platform::kCommandRecentFirst;
    if (recent == nullptr || index >= recent->Size())
        return;
    const std::u16string path = recent->Entry(index);
    OpenRecentFile(index);
    if (CMainFrame* frame = Frame())
        frame->RefreshCaption();
    // Kept at the front even when the open failed: the user chose it.
    AddToRecentFileList(path);
    FocusEditor();
}

std::u16string ForceExtension(std::u16string_view path, std::u16string_view extension) {
    std::u16string out(path);
    if (!out.empty() && out.back() == u'.')
        out.pop_back();
    const std::size_t dot = out.rfind(u'.');
    if (dot != std::u16string::npos)
        out.erase(dot);
    if (out.empty() || out.back() != u'.')
        out += u'.';
    out += extension;
    return out;
}
