/*
 * Keeps a trace of what a window receives, so that a test can compare it with the order it
 * expects. Most handlers add a short text entry to one log, while paint clips and scroll events go
 * to lists of their own. Key and mouse handlers answer with flags that a test can clear to make
 * the window refuse its input. A derived window that overrides a handler has to call the one here
 * if the event should still be recorded.
 */
#pragma once
// A window that writes down what reaches it, for the window-system tests.

#include <string>
#include <vector>

#include "platform/ui/accelerator_table.h"
#include "platform/ui/application.h"
#include "platform/ui/gfx/surface.h"
#include "platform/ui/window.h"

namespace platform::headless {

class RecordingWindow : public Window {
public:
    std::vector<std::string> log;
    std::vector<Region> paints;  // the clip of every paint, client coordinates
    // Pairs of scroll code and position. Scroll events are not written to `log`.
    std::vector<std::pair<int, int>> vscrolls, hscrolls;
    AcceleratorTable accelerators;
    Colour fill = Rgb(255, 255, 255);
    // The answer of OnKeyDown, OnKeyUp and OnChar. With false, an unhandled key goes on to the
    // parent window.
    bool handleKeys = true;
    bool handleMouse = true;

    bool OnCreate() override {
        log.push_back("create");
        return true;
    }
    void OnDestroy() override { log.push_back("destroy"); }
    void OnSize(Size s) override {
        log.push_back("size " + std::to_string(s.width) + "x" + std::to_string(s.height));
    }
    void OnPaint(Surface& surface, const Rect&) override {
        Region clip;
        for (const Rect& r : surface.ClipRects()) {
            // The clip comes in surface coordinates, so the origin is taken off: with an origin of
            // (10, 10), the rectangle {10, 10, 30, 30} is recorded as {0, 0, 20, 20}.
            clip.Add(r.Offset(-surface.Origin().x, -surface.Origin().y));
        }
        paints.push_back(clip);
        surface.FillRect(ClientRect(), fill);
        log.push_back("paint");
    }
    bool OnKeyDown(int key, unsigned mods) override {
        log.push_back("keydown " + std::to_string(key) + " " + std::to_string(mods));
        return handleKeys;
    }
    bool OnKeyUp(int key, unsigned) override {
        log.push_back("keyup " + std::to_string(key));
        return handleKeys;
    }
    bool OnChar(char16_t ch) override {
        log.push_back("char " + std::to_string(static_cast<int>(ch)));
        return handleKeys;
    }
    void OnFocusGained(Window*) override { log.push_back("focus"); }
    void OnFocusLost(Window*) override { log.push_back("unfocus"); }
    bool OnMouseDown(Point p, unsigned m) override { return Mouse("down", p, m); }
    bool OnMouseMove(Point p, unsigned m) override { return Mouse("move", p, m); }
    bool OnMouseUp(Point p, unsigned m) override { return Mouse("up", p, m); }
    bool OnDoubleClick(Point p, unsigned m) override { return Mouse("dblclick", p, m); }
    void OnTimer(int id) override {
        log.push_back("timer " + std::to_string(id) + " at " +
                      std::to_string(Application::Current().NowMs()));
    }
    void OnVScroll(int code, int pos) override { vscrolls.push_back({code, pos}); }
    void OnHScroll(int code, int pos) override { hscrolls.push_back({code, pos}); }
    bool OnCommand(int command, Window*) override {
        log.push_back("command " + std::to_string(command));
        return true;
    }
    bool PreTranslateMessage(const Message& m) override {
        // A match arrives as a command through OnCommand, and the true returned here keeps the key
        // from being delivered as well.
        return accelerators.Translate(m, *this);
    }

    // The log entries that start with `prefix`.
    std::vector<std::string> Entries(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& e : log) {
            // Searching backwards from position 0 can match only at the start of the entry. The
            // prefix "key" therefore finds both "keydown" and "keyup" entries.
            if (e.rfind(prefix, 0) == 0) {
                out.push_back(e);
            }
        }
        return out;
    }

private:
    // Builds entries such as "down 5,7", or "down 5,7 mods 2" when modifiers are held.
    bool Mouse(const char* what, Point p, unsigned m) {
        log.push_back(std::string(what) + " " + std::to_string(p.x) + "," + std::to_string(p.y) +
                      (m ? " mods " + std::to_string(m) : ""));
        return handleMouse;
    }
};

}  // namespace platform::headless
