#pragma once
// CMainFrame: the program's one top-level window (each window is a copy of
// the program; see app/README.md). It holds the menu bar with
// the File and Edit menus and four buttons, owns the editor font and its
// size, keeps the text of the last Find, and handles Show Project, Find and
// the About box.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/sample_doc.h"
#include "edit/status_line.h"
#include "platform/framework/frame_wnd.h"
#include "platform/framework/win_app.h"
#include "platform/ui/gfx/font.h"

class CEditView;
class CurrentProject;

// What the frame asks of the application above it: the current project and
// the recovery copy's idle tick.
class FrameHost {
  public:
    virtual CurrentProject& Project() = 0;
    virtual void RecoveryTick() = 0;

    // The running program's, or null without one.
    static FrameHost* OfProgram() { return dynamic_cast<FrameHost*>(platform::CWinApp::Current()); }

  protected:
    ~FrameHost() = default;
};

// The editor font of `points` points: "Courier New", the default character
// set, height -(dpi * points * 10 / 720) pixels.
platform::FontDescription EditorFontDescription(int points);

class CMainFrame : public platform::CFrameWnd, public DocumentCaption {
  public:
    // Reads the font size setting and makes the editor font.
    CMainFrame();
    // Writes the font size setting.
    ~CMainFrame() override;

    // Window creation: the menu bar from menu and toolbar 100, table 100.
    bool OnCreateFrame() override;
    int CreateMenuBar();

    void ShowProjectWindow();
    void FindCommand();
    void FindNextCommand();
    void AboutCommand();
    // A new empty window: another copy of the program, which hands nothing
    // over and takes nothing (`--new-window`), started as the About box's
    // programs are.
    void NewWindowCommand();
    // Another copy of the program with one argument, started as New Window's.
    static bool StartCopy(std::string_view program, std::string_view arg);
    // The next or previous window (by the copies' process numbers, round).
    void NextWindowCommand();
    void PreviousWindowCommand();
    // The window list's entry: that window to the front.
    void WindowCommand(std::uint32_t id);
    // The File menu lists the windows (this one checked) above Exit.
    void PreparePopup(std::size_t popupIndex, platform::MenuPopup& popup) override;
    void NoPaneCommand() {}

    // The editor's font size without a stored setting, points.
    static constexpr int kDefaultFontSize = 8;
    const platform::Font* EditorFont() const { return Font_.get(); }
    void SetEditorFont(std::unique_ptr<platform::Font> font) { Font_ = std::move(font); }
    int EditorFontSize() const { return FontSize; }
    void SetEditorFontSize(int size) { FontSize = size; }
    const std::u16string& LastSearchText() const { return LastSearch; }
    // Match case, whole word and Up as the last confirmed Find chose them.
    unsigned LastSearchFlags() const { return LastFlags; }

    CEditView* ActiveEditView() const;

    // The caption is shown in a bar along the top, as the device's
    // navigation bar shows it; the view lies between it and the menu bar.
    static constexpr int kCaptionBarHeight = 20;
    // Places the view below the caption bar.
    void PlaceView();
    // Repaints the caption bar when the caption has changed since it was drawn.
    void RefreshCaption() override;
    // The status line in the free part of the menu bar, brought up to date
    // with the caret, the selection, the modes and the modified mark.
    void UpdateStatus();

    // How the About box starts the help file and the web site: a program and
    // its one argument, no shell (tests look instead of starting anything;
    // an empty starter puts the real one back).
    using ProgramStarter = std::function<bool(std::string_view program, std::string_view arg)>;
    static void SetProgramStarter(ProgramStarter starter);
    // The help file beside the program and the web address the About box opens.
    static std::string HelpFilePath();
    static std::string WebSiteAddress();

    const platform::CommandTable& Commands() const override { return ClassCommands(); }
    static const platform::CommandTable& ClassCommands();

  protected:
    void OnTimer(int timerId) override;
    bool OnKeyDown(int key, unsigned modifiers) override;
    void OnSize(platform::Size client) override;
    void OnPaint(platform::Surface& surface, const platform::Rect& invalid) override;
    bool PreTranslateMessage(const platform::Message& message) override;

  private:
    void UpdateShowProject(platform::CommandState& state);
    void StepWindow(int step);

    // The copies the window list showed, by entry.
    std::vector<int> ListedWindows;

    std::unique_ptr<platform::Font> Font_;
    int FontSize = 8;
    std::u16string LastSearch;
    unsigned LastFlags = 0;
    std::u16string ShownCaption;
    std::unique_ptr<platform::Font> CaptionFont;
    StatusLine Status;
};
