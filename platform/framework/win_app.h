#pragma once
// The framework's application object: its name, the command line, the
// settings key and profile functions, the recent-file list, the document
// template, the main window, the wait cursor, the answer to other copies of
// the program, and the standard commands File New, the recent-file entries
// and Exit. One exists at a time; Current() finds it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/framework/command_target.h"
#include "platform/framework/profile.h"
#include "platform/framework/recent_file_list.h"
#include "platform/framework/single_instance.h"

namespace platform {

class Application;
class CDocument;
class CFrameWnd;
class CSingleDocTemplate;

inline constexpr std::uint32_t kCommandFileNew = 57600;
inline constexpr std::uint32_t kCommandFileOpen = 57601;
inline constexpr std::uint32_t kCommandRecentFirst = 57616;
inline constexpr std::uint32_t kCommandRecentLast = 57631;
inline constexpr std::uint32_t kCommandAppExit = 57665;
// The window's close button: this copy's window only, whatever Exit does.
inline constexpr std::uint32_t kCommandCloseWindow = 57602;

// The framework's quote rule for a path to open: a leading double quote goes,
// and the text is cut at the last double quote that follows.
std::u16string_view UnquotedPath(std::u16string_view path);

class CWinApp : public CommandTarget {
  public:
    CWinApp();
    ~CWinApp() override;
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    static CWinApp* Current();

    const CommandTable& Commands() const override { return ClassCommands(); }
    static const CommandTable& ClassCommands();

    // --- set up by the program before StartUp
    // The application's name is the program file's base name without its extension.
    void SetProgramPath(std::string_view hostPath);
    void SetAppName(std::u16string_view name) { appName_ = name; }
    const std::u16string& AppName() const { return appName_; }
    // The name the user reads (message boxes' title), as the window shows it;
    // the application name until one is set. The settings keep AppName.
    void SetDisplayName(std::u16string_view name) { displayName_ = name; }
    const std::string& ProgramPath() const { return programPath_; }
    void SetCommandLine(std::u16string_view commandLine) { commandLine_ = commandLine; }
    const std::u16string& CommandLine() const { return commandLine_; }

    // --- settings: software\<key>\<application name> under the current user
    void SetRegistryKey(std::u16string_view key);
    Profile& GetProfile() { return profile_; }
    std::uint32_t ReadProfileNumber(std::u16string_view section, std::u16string_view entry,
                                    std::uint32_t defaultValue);
    [[nodiscard]] bool WriteProfileNumber(std::u16string_view section, std::u16string_view entry,
                                          std::uint32_t value);
    std::u16string ReadProfileString(std::u16string_view section, std::u16string_view entry,
                                     std::u16string_view defaultValue);
    [[nodiscard]] bool WriteProfileString(std::u16string_view section, std::u16string_view entry,
                                          std::u16string_view value);

    // --- recent files: section "Recent File List", entries "File%d"
    void LoadRecentFileList(std::size_t entries);
    void SaveRecentFileList();
    RecentFileList* RecentFiles() { return recent_.get(); }
    // Adds a path that names an existing file (not a folder); others are left out.
    void AddToRecentFileList(std::u16string_view path);

    // --- document template and main window
    void AddDocTemplate(std::unique_ptr<CSingleDocTemplate> docTemplate);
    CSingleDocTemplate* DocTemplate() const { return template_.get(); }
    CFrameWnd* MainWindow() const { return mainWindow_; }
    void SetMainWindow(CFrameWnd* frame);

    // --- the framework's operations
    // File New on the one document; null when it did not happen (the user
    // cancelled the save prompt, or the objects could not be made).
    CDocument* FileNew();
    // Opens a document: surrounding quotes go, the path counts whole;
    // the file already open (in any letter case) is not read again, and one
    // open in another window brings that window forward instead (this
    // window's document is returned, unchanged). Null on failure.
    CDocument* OpenDocumentFile(std::u16string_view path);
    // Recent entry n (0 = the most recent): a failed open removes it.
    CDocument* OpenRecentFile(std::size_t index);
    // Asks about unsaved changes, closes the main frame, writes the recent
    // files and ends the loop. False when the user cancelled.
    bool ExitApplication();

    void BeginWaitCursor();
    void EndWaitCursor();

    // --- other copies of the program (same settings profile)
    // True when a copy with a top-level window of exactly `caption` was found
    // and brought to the front.
    bool ActivateRunningCopy(std::u16string_view caption);
    // A run without a window (a script, a snapshot) stands alone: it neither
    // hands over to a running copy nor waits for one, nor answers others.
    void SetStandAlone(bool standAlone) { standAlone_ = standAlone; }
    // True when StartUp refused because a running copy was brought to the front.
    bool HandedOver() const { return handedOver_; }
    // Hands the file at `path` to a running copy, which shows it: the one
    // that has it open, or one that shows only an unchanged new document.
    // True (and HandedOver()) once a copy says the file is shown.
    bool HandOverToRunningCopy(std::u16string_view path);
    // A running copy's answer to a path handed over (see InstanceChannel):
    // the base shows a file it has open, and takes none.
    virtual void TakeHandedPath(std::u16string_view path, bool take,
                                std::function<void(bool shown)> reply);
    // Brings the main window to the front, as a copy handing over asks.
    void BringMainWindowForward();

    // --- the other windows: each one a copy of the program on this profile
    // Their process numbers, ascending; none for a copy that stands alone.
    std::vector<int> OtherWindows() const;
    // This copy's answer to a window request (see InstanceChannel): "front",
    // "title" (the host window's title), "exit" (ExitApplication, from the loop).
    virtual void AnswerWindowRequest(std::string_view verb, InstanceChannel::WindowReply reply);
    // Exit for every window: each other copy in turn asks about its own
    // unsaved changes and ends, then this one; a copy whose user keeps it
    // stops the round there. False when one was kept.
    bool ExitAllWindows();
    // Makes this copy findable; done by Run after a successful StartUp.
    bool ListenForOtherCopies();
    void AnswerOtherCopies();

    // --- life cycle
    // The program's start-up; false ends it at once.
    virtual bool StartUp() { return true; }
    // Installs the message sink and the scripts' hooks, runs StartUp and
    // starts answering other copies. False when StartUp refused (the main
    // window is gone again).
    bool Start();
    // Start, then the message loop. Returns the exit code (1 when StartUp refused).
    int Run(Application& app);

    // --- standard command handlers
    void OnFileNew() { FileNew(); }
    void OnOpenRecentFile(std::uint32_t id);
    void OnAppExit() { ExitApplication(); }

  private:
    std::u16string appName_ = u"tessel";
    std::u16string displayName_;
    std::string programPath_;
    std::u16string commandLine_;
    Profile profile_;
    std::unique_ptr<RecentFileList> recent_;
    std::unique_ptr<CSingleDocTemplate> template_;
    CFrameWnd* mainWindow_ = nullptr;
    InstanceChannel channel_;
    bool exiting_ = false;
    bool standAlone_ = false;
    bool handedOver_ = false;
};

}  // namespace platform
