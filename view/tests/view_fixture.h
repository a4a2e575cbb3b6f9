#pragma once
// A text view on a headless screen (the test kit's), with its state opened to
// the tests and its parser calls counted.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "buffer/lineend.h"
#include "buffer/textbuffer.h"
#include "platform/backend/headless/session.h"
#include "platform/ui/application.h"
#include "resources/resources.h"
#include "view/bare_frame.h"
#include "view/source_text_view.h"
#include "view/tests/text_view_kit.h"

// Opens the view's state to the tests.
class TestView : public CSourceTextView {
  public:
    using CTextView::AnchorPos;
    using CTextView::FirstVisibleColumn;
    using CTextView::FirstVisibleLine;
    using CTextView::HasFocus;
    using CTextView::KeptBlockColumns;
    using CTextView::KeptLineBlocks;
    using CTextView::LineStates;
    // The cached parse state at the end of a line, -1 when not known.
    int KnownState(int line) const {
        return line < LineStatesKnown ? LineStates[static_cast<std::size_t>(line)] : -1;
    }
    using CTextView::MouseSelecting;
    using CTextView::PreferredColumn;
    using CTextView::ScrollHorzTo;
    using CTextView::SelectionFrom;
    using CTextView::SelectionTo;

    void OnVScrollForTest(int code, int position) { OnVScroll(code, position); }

    // Counts parser calls, to see what painting and the cache cost.
    std::uint32_t ColourLine(std::uint32_t state, int line, ColourBlock* blocks, int& blockCount,
                             int room) override {
        ++(blocks != nullptr ? paintCalls : stateCalls);
        return CSourceTextView::ColourLine(state, line, blocks, blockCount, room);
    }
    // Passes that start inside a line (very long lines) are painting calls too.
    bool ColourLineFrom(const ParsePoint& from, int line, ColourBlock* blocks, int& blockCount,
                        int room, ParseStops& stops, bool& stopped,
                        std::uint32_t& endState) override {
        ++paintCalls;
        return CSourceTextView::ColourLineFrom(from, line, blocks, blockCount, room, stops, stopped,
                                               endState);
    }
    // Long lines coloured in windows: the state pass, then the window's paint.
    bool LineStatePointsFrom(const ParsePoint& from, int line, ParseStops& stops, bool& stopped,
                             std::uint32_t& endState) override {
        ++stateCalls;
        return CSourceTextView::LineStatePointsFrom(from, line, stops, stopped, endState);
    }
    int ColourLineWindowFrom(const ParsePoint& from, int line, int to, ColourBlock* blocks,
                             int& blockCount, int room) override {
        ++paintCalls;
        return CSourceTextView::ColourLineWindowFrom(from, line, to, blocks, blockCount, room);
    }
    int paintCalls = 0;
    int stateCalls = 0;
};

class ViewTest : public TextViewKit<TestView> {
  protected:
    ViewTest() : TextViewKit([] { SourceLanguage = CFamily; }) {}
};
