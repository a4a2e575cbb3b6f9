#pragma once
// The framework's frame window: the program's top-level window with the menu
// bar at the bottom and the active view above it. It routes commands from
// the menu bar, accelerators and child windows: view, document, frame,
// application, with update handlers deciding first.

#include <memory>
#include <string>
#include <vector>

#include "platform/framework/command_target.h"
#include "platform/ui/accelerator_table.h"
#include "platform/ui/controls/menu_bar.h"
#include "platform/ui/window.h"

namespace platform {

class CDocument;
class CView;

class CFrameWnd : public Window, public CommandTarget {
  public:
    CFrameWnd();
    ~CFrameWnd() override;

    // Creates the top-level window at `screenRect` (hidden until the first
    // document is shown). False when the window or OnCreateFrame fails.
    [[nodiscard]] bool CreateFrame(const Rect& screenRect, std::u16string_view title);
    // Called once the window exists; a frame class makes its menu bar here.
    // False refuses the window.
    virtual bool OnCreateFrame() { return true; }

    // "Tessel": the frame's own title (the first field of the template string).
    const std::u16string& Title() const { return title_; }
    void SetTitle(std::u16string_view title) { title_ = title; }
    // The framework's caption rule: "document title - frame title".
    void UpdateCaption();

    CView* ActiveView() const { return view_.get(); }
    // The frame owns its view; it is placed over the client area above the bar.
    void SetView(std::unique_ptr<CView> view);
    CDocument* ActiveDocument() const;

    // The menu bar from menu resource `menuId` and toolbar `toolbarId`
    // (0: none), with tool tips; false when a resource is missing.
    [[nodiscard]] bool CreateMenuBar(int menuId, int toolbarId);
    MenuBar* GetMenuBar() const { return bar_.get(); }
    void SetAccelerators(AcceleratorTable table) { accelerators_ = std::move(table); }
    const AcceleratorTable& Accelerators() const { return accelerators_; }

    // View, document, frame, application.
    std::vector<CommandTarget*> RouteChain() const;
    // Runs a command as the user's: ignored when its update handler disables it.
    bool RouteUserCommand(std::uint32_t id);
    CommandState UpdateCommand(std::uint32_t id) const;

    // Places the recent-file entries in place of their placeholder item.
    virtual void PreparePopup(std::size_t popupIndex, MenuPopup& popup);

    bool OnCommand(int command, Window* from) override;
    bool PreTranslateMessage(const Message& message) override;
    void OnSize(Size client) override;
    void OnClose() override;
    void OnTimer(int timerId) override;

    // The timer the application uses to answer other copies of the program.
    static constexpr int kInstanceTimer = 0x7E55;

  private:
    void Layout();

    std::u16string title_;
    std::unique_ptr<CView> view_;
    std::unique_ptr<MenuBar> bar_;
    AcceleratorTable accelerators_;
};

}  // namespace platform
