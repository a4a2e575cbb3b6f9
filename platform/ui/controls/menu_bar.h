#pragma once
// The menu bar along the bottom of the main window: one drop-down button per
// popup of a menu resource (labels without their '&'), then image buttons
// from a toolbar bitmap with tool tips. Tapping a drop-down button opens its
// popup above the bar; Alt or F10 opens the first popup from the keyboard,
// and the arrows, Enter, Escape and access letters work in it. Chosen
// commands are posted to the bar's owner as command messages.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controls/menu_resource.h"
#include "platform/ui/gfx/image_list.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"

namespace platform {

class MenuPopupWindow;
class ToolTipWindow;

struct MenuCommandState {
    bool enabled = true;
    bool checked = false;
};

class MenuBar : public Window {
  public:
    static constexpr int kHeight = 26;
    static constexpr int kStandardId = 59392;

    MenuBar();
    ~MenuBar() override;

    // Creates the bar along the bottom of `owner`'s client area.
    [[nodiscard]] bool CreateBar(Window& owner, int id = kStandardId);
    // Keeps the bar along the bottom after the owner changed size.
    void Reposition();
    // One drop-down button per popup.
    bool InsertMenu(const MenuResource& menu);
    // Image buttons: consecutive cells of the toolbar's bitmap, one per button
    // that is not a separator. False when the bitmap is missing.
    bool AddToolbar(const ToolbarResource& toolbar);
    void EnableToolTips(bool on) { toolTips_ = on; }

    // Called before a popup opens, with a fresh copy of it from the menu
    // resource: the owner may change items (the recent-file entries).
    std::function<void(std::size_t popupIndex, MenuPopup& popup)> preparePopup;
    // Decides whether a command is enabled (and checked), for every item
    // before its popup opens and for the image buttons.
    std::function<MenuCommandState(std::uint32_t command)> updateCommand;

    std::size_t PopupCount() const { return popups_.size(); }
    bool OpenPopup(std::size_t index, bool fromKeyboard);
    void ClosePopup();
    bool PopupOpen() const;
    int OpenPopupIndex() const { return openIndex_; }
    // The items of the popup that is open, as prepared and updated.
    const MenuPopup* OpenItems() const;

    // For scripts: opens `popup` and chooses `item` (texts without '&' and
    // without the shortcut part). False with a reason when there is no such
    // item or it is greyed.
    bool ChooseByText(std::u16string_view popup, std::u16string_view item, std::string& error);
    // The Alt and F10 keys, offered by the owner before anything else sees them.
    bool HandleMenuKey(const Message& message);

    // Layout: drop-down buttons first, then image buttons, left to right.
    struct BarButton {
        bool dropDown = false;
        std::size_t popup = 0;      // drop-down
        std::uint32_t command = 0;  // image button; 0 for a separator
        int image = -1;
        std::u16string label;  // drop-down label or tool tip
        Rect rect;
    };
    const std::vector<BarButton>& Buttons() const { return buttons_; }
    std::u16string ShownToolTip() const;

    // A line of text in the part of the bar the buttons leave free, at its
    // right end (its start when it does not fit). Setting the same text
    // again costs nothing; a new one repaints only that part.
    void SetStatusText(std::u16string_view text);
    const std::u16string& StatusText() const { return status_; }
    // The free part right of the last button; empty when there is none.
    Rect StatusRect() const;

    void OnPaint(Surface& surface, const Rect& invalid) override;
    bool OnMouseDown(Point p, unsigned modifiers) override;
    bool OnMouseMove(Point p, unsigned modifiers) override;
    bool OnMouseUp(Point p, unsigned modifiers) override;
    bool OnDoubleClick(Point p, unsigned modifiers) override { return OnMouseDown(p, modifiers); }
    void OnTimer(int timerId) override;
    void OnDestroy() override;

  private:
    friend class MenuPopupWindow;
    void Layout();
    int ButtonAt(Point p) const;
    MenuCommandState StateOf(std::uint32_t command) const;
    void Choose(std::uint32_t command);
    void ShowToolTip(std::size_t button);
    void HideToolTip();
    // Whether the pointer is over image button `button` now, with nothing on top.
    bool PointerOver(int button) const;

    Window* owner_ = nullptr;
    std::vector<MenuPopup> popups_;  // as the resource has them
    std::vector<BarButton> buttons_;
    std::unique_ptr<ImageList> images_;
    std::unique_ptr<MenuPopupWindow> popup_;
    std::unique_ptr<ToolTipWindow> tip_;
    std::u16string status_;
    int openIndex_ = -1;
    int pressed_ = -1;  // image button held down
    int hover_ = -1;    // image button the pointer rests on, nothing held
    bool pressedInside_ = false;
    bool toolTips_ = false;
    bool altPending_ = false;
    std::uint64_t altSequence_ = 0;  // the window system's key count at that Alt
    WindowId focusBefore_ = 0;
};

}  // namespace platform
