#pragma once
// CTesselApp: the application object. Start-up (one copy only, the settings
// key, the file-type associations, the recent files, the document template,
// the first File New and the command line) and the File commands that
// create and open files and projects.

#include <memory>
#include <string>
#include <string_view>

#include "app/file_dialogs.h"
#include "app/main_frame.h"
#include "platform/framework/win_app.h"
#include "platform/system/settings.h"
#include "project/currentproject.h"

class CMainFrame;
class CRecoveryKeeper;
class CSampleDoc;
class CSampleView;

// The template string of resource 100; its first field is the frame's title.
inline constexpr std::u16string_view kTemplateString =
    u"Tessel\n\nPellum\n\n\nPellum.Document\nPellum Document";
inline constexpr std::u16string_view kProjectFilesFilter =
    u"*.csproj;*.vbproj;*.vcproj;*.vcxproj;*.shproj;*.dsp;*.csp;*.ebp;*.vcp;*.vbp";
// Every file the editor colours as a language of its own, and plain text: the
// Open dialog starts here, so a folder of sources never looks empty.
inline constexpr std::u16string_view kSourceFilesFilter =
    u"*.c;*.cpp;*.cc;*.cxx;*.h;*.hpp;*.hh;*.hxx;*.inl;*.rc;*.cs;*.java;*.bas;*.frm;*.cls;*.vb;"
    u"*.vbs;*.nsb;*.ebs;*.ebf;*.htm;*.html;*.jsp;*.asp;*.aspx;*.inc;*.xml;*.resx;*.config;*.xsd;"
    u"*.wsdl;*.txt;*.log;*.js;*.mjs;*.cjs;*.jsx;*.ts;*.tsx;*.mts;*.cts;*.go;*.rs;*.kt;*.kts;"
    u"*.swift;*.m;*.mm;*.css;*.py;*.pyw;*.sh;*.bash;*.zsh;*.pl;*.pm;*.rb;*.cmake;*.mk;*.yml;"
    u"*.yaml;*.toml;*.json;*.sql;*.md;*.markdown;*.scala;*.lua;*.tex;*.r;*.php;*.ini;*.diff;"
    u"*.patch;Makefile;GNUmakefile;Dockerfile;Containerfile;meson.build";

struct FileDialogFilter {
    std::u16string_view description;
    std::u16string_view pattern;
};

// The file dialog's filters, in the order it lists them.
inline constexpr FileDialogFilter kFileDialogFilters[] = {
    {u"All Files", u"*.*"},
    {u"Source Files", kSourceFilesFilter},
    {u"Project Files", kProjectFilesFilter},
    {u"Visual Basic Files", u"*.bas; *.frm"},
    {u"C# Source Files", u"*.cs"},
    {u"C++ Source Files", u"*.cpp;*.h"},
    {u"Internet Files", u"*.htm; *.html;*.asp;*.aspx;*.jsp;*.js;*.xml;*.php"},
    {u"Java Class Files", u"*.java"},
    {u"Text Files", u"*.txt"},
    {u"XML Files", u"*.xml;*.xsd;*.wsdl"},
};

class CTesselApp : public platform::CWinApp, public FileDialogs, public FrameHost {
  public:
    CTesselApp();
    ~CTesselApp() override;

    static CTesselApp* Current();

    bool StartUp() override;
    // True when another copy runs (its window captioned "Tessel") and has
    // been brought to the front.
    bool ActivateRunningInstance();
    // The associations of .c, .cpp, .rc, .h, .dsp, .vcxproj and .csp, written to the
    // settings store's classes root; a failed entry is skipped.
    void RegisterFileTypes();
    static bool WriteRegistryString(platform::SettingsRoot root, std::u16string_view key,
                                    std::u16string_view valueName, std::u16string_view text);
    // The folder of the running program file (host form, with its trailing
    // '/'); empty when the program's path is unknown.
    std::string ProgramFolder() const;

    CurrentProject& Project() override { return Project_; }
    const CurrentProject& Project() const { return Project_; }
    const std::u16string& RememberedFilter() const { return Filter; }
    void SetRememberedFilter(std::u16string_view filter) override { Filter = filter; }
    std::u16string* RememberedFilterPointer() override { return &Filter; }

    // The program's file dialog with the nine filters. In: the start folder
    // and the filter pattern; out, when the user confirms (true): the chosen
    // path and the filter in force. A cancel leaves both. With `saveName`
    // (for the save names) the name field starts on it, and confirming an
    // existing file's name asks first.
    bool ShowFileDialog(std::u16string& path, std::u16string& filter, std::u16string_view title,
                        const std::u16string* saveName = nullptr);
    // The save names' dialog: starts in the folder of `proposal` with its last
    // component in the name field (a bare name starts in \My Documents), and
    // asks before replacing an existing file. Out: the chosen path.
    bool AskSaveAsPath(std::u16string_view proposal, std::u16string& path,
                       std::u16string& filter) override;
    // FileDialogs: the file dialog without a save name.
    bool ChooseFile(std::u16string& path, std::u16string& filter,
                    std::u16string_view title) override {
        return ShowFileDialog(path, filter, title);
    }
    // FrameHost: the recovery copy's idle tick, once it runs.
    void RecoveryTick() override;
    // Opens `path` as a project when its extension names a kind, with the
    // project window; false when it is no project or could not be opened.
    bool OpenProjectByExtension(std::u16string_view path);

    // The location the Open and New Project dialogs start with; empty for
    // the default.
    std::u16string InitialFolder() const;
    void FocusEditor();

    void NewSourceFileCommand();
    void NewProjectCommand();
    void OpenCommand();
    // What Open does once a file is chosen: a project by its extension, else
    // a document (its save prompt first); a recent file when it opened.
    void OpenChosenFile(std::u16string_view path);
    // A file dropped on the window (host path): the first of a drop opens
    // here, the others in windows of their own.
    void OpenDroppedFile(std::u16string_view hostPath, int order);
    void OpenRecentCommand(std::uint32_t id);
    // File Exit and Ctrl+Q: every window in turn (see ExitAllWindows).
    void ExitAllCommand() { ExitAllWindows(); }
    // Started by New Window: a window of its own, never handed to another copy.
    void SetNewWindow(bool newWindow) { NewWindow_ = newWindow; }

    CMainFrame* Frame() const;
    CSampleDoc* Document() const;
    // The host window's title for the caption shown on top: the caption, with
    // the document's name and a '*' while it is modified where the caption
    // does not say so ("*main.cpp - Tessel", "Find - main.cpp - Tessel").
    static std::u16string HostTitle(std::u16string_view caption);
    CSampleView* View() const;

    const platform::CommandTable& Commands() const override { return ClassCommands(); }
    static const platform::CommandTable& ClassCommands();

    // A command-line host path that no device path can name, or a relative
    // one while the working folder has no name (`noWorkingFolder`): start-up
    // says so and ends instead of opening the file the converted path would name.
    void SetUnusableCommandLine(std::u16string_view hostPath, bool noWorkingFolder = false) {
        UnusableCommandLine_ = hostPath;
        NoWorkingFolder_ = noWorkingFolder;
    }

    // A copy started with a path hands it over: the copy that has the file
    // open shows it, and one that shows only an unchanged new document (no
    // project, no dialog up) opens it, replying once it is shown.
    void TakeHandedPath(std::u16string_view path, bool take,
                        std::function<void(bool shown)> reply) override;

    // The recovery copy of the document; null before start-up made the document.
    CRecoveryKeeper* Recovery() const { return Recovery_.get(); }

  private:
    void RefreshCaption();
    // Keeps recovery copies from now on and offers those a killed program left.
    void StartRecovery();
    // The command line's file when a running copy may show it instead of
    // this one: a source file that can be read. Empty otherwise (no path, a
    // project, a file to create or one that cannot be opened: this copy
    // opens it, or says why it cannot).
    std::u16string PathToHandOver() const;
    // A command-line name of a file that does not exist, in a folder that does.
    static bool IsFileToCreate(std::u16string_view path);
    // The empty document takes that name; the first save creates the file.
    void StartNewFile(std::u16string_view path);

    CurrentProject Project_;
    std::u16string Filter{kSourceFilesFilter};
    std::unique_ptr<CRecoveryKeeper> Recovery_;
    std::u16string UnusableCommandLine_;
    bool NewWindow_ = false;
    bool NoWorkingFolder_ = false;
};

// "path" with its extension replaced by `extension` (see the New Project command).
std::u16string ForceExtension(std::u16string_view path, std::u16string_view extension);
