#pragma once
// A small window that proves the platform layer end to end until the editor
// exists: it shows typed text with a caret and scroll bars, counts timer
// ticks, uses the clipboard, and saves its text to the command line's file
// (Ctrl+S), which is how the real-window test sees what it received.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/accelerator_table.h"
#include "platform/ui/gfx/bitmap.h"
#include "platform/ui/gfx/font.h"
#include "platform/ui/window.h"

namespace tessel {

class DemoWindow : public platform::Window {
public:
    enum Command { SAVE = 1001, COPY_ALL, PASTE, QUIT };
    static constexpr int kTickTimer = 1;

    // `hostPath` is read at creation when it exists and written by Ctrl+S.
    explicit DemoWindow(std::string hostPath);

    const std::vector<std::u16string>& Lines() const { return lines_; }
    platform::Point Caret() const { return {caretX_, caretY_}; }
    int Ticks() const { return ticks_; }
    int TopLine() const { return top_; }
    bool Save();

    bool OnCreate() override;
    void OnDestroy() override;
    void OnSize(platform::Size client) override;
    void OnPaint(platform::Surface& surface, const platform::Rect& invalid) override;
    bool OnEraseBackground(platform::Surface&) override { return true; }
    bool OnKeyDown(int key, unsigned modifiers) override;
    bool OnChar(char16_t ch) override;
    void OnFocusGained(platform::Window* previous) override;
    void OnFocusLost(platform::Window* next) override;
    bool OnMouseDown(platform::Point p, unsigned modifiers) override;
    void OnTimer(int timerId) override;
    void OnVScroll(int code, int position) override;
    void OnHScroll(int code, int position) override;
    bool OnCommand(int command, platform::Window* from) override;
    bool PreTranslateMessage(const platform::Message& message) override;

private:
    int LineHeight() const;
    int CharWidth() const;
    int VisibleRows() const;
    int VisibleColumns() const;
    platform::Rect TextArea() const;  // client area below the status row
    void Insert(std::u16string_view text);
    void PlaceCaret();
    void BringCaretIntoView();
    void ScrollTo(int top, int left);
    void UpdateScrollBars();
    void InvalidateStatus();

    std::string path_;
    std::vector<std::u16string> lines_{u""};
    int caretX_ = 0, caretY_ = 0;
    int top_ = 0, left_ = 0;
    int ticks_ = 0;
    std::unique_ptr<platform::Font> font_;
    std::unique_ptr<platform::Bitmap> row_;
    platform::AcceleratorTable accelerators_;
};

}  // namespace tessel
