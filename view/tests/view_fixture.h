#pragma once
// A text view on a headless screen: the view is a top-level window over the
// whole 480x640 screen with both scroll bars, in the editor's 8-point font.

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

// Opens the view's state to the tests.
class TestView : public CSourceTextView {
  public:
    using CTextView::AnchorPos;
    using CTextView::FirstVisibleColumn;
    using CTextView::FirstVisibleLine;
    using CTextView::HasFocus;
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

class ViewTest : public ::testing::Test {
  protected:
    ViewTest() {
        RegisterResources();
        SourceLanguage = CFamily;
        buffer.InitEmpty(LINEEND_CRLF);
        view.CreateView(nullptr, {0, 0, 480, 640});
        view.SetBaseFont(BareFrameEditorFont());
        view.AttachBuffer(&buffer);
        view.SetFocus();
        session.Settle();
    }
    ~ViewTest() override {
        view.Destroy();
        buffer.ReleaseAll();
    }

    // Replaces the text; lines separated by "\n".
    void SetText(std::u16string_view text) {
        buffer.ReleaseAll();
        buffer.InitEmpty(LINEEND_CRLF);
        std::u16string crlf;
        for (char16_t c : text) {
            if (c == u'\n')
                crlf += u"\r\n";
            else
                crlf.push_back(c);
        }
        int endLine = 0;
        int endChar = 0;
        buffer.InsertRaw(nullptr, 0, 0, crlf, endLine, endChar);
        view.AttachBuffer(&buffer);
        session.Settle();
    }

    // The client point of the middle of a position's cell.
    platform::Point CellCentre(TextPos pos) {
        const platform::Point p = view.PosToPoint(pos);
        return {p.x + view.CharWidth() / 2, p.y + view.LineHeight() / 2};
    }

    void Command(std::uint32_t id) {
        view.SendCommand(static_cast<int>(id));
        session.Settle();
    }

    void ExpectCaret(TextPos pos) {
        EXPECT_EQ(view.CaretPosition().x, pos.x);
        EXPECT_EQ(view.CaretPosition().y, pos.y);
    }
    void ExpectSelection(TextPos from, TextPos to) {
        TextPos b, e;
        view.SelectedRange(b, e);
        EXPECT_EQ(b.x, from.x) << "selection begin x";
        EXPECT_EQ(b.y, from.y) << "selection begin y";
        EXPECT_EQ(e.x, to.x) << "selection end x";
        EXPECT_EQ(e.y, to.y) << "selection end y";
    }

    platform::headless::Session session;
    CTextBuffer buffer;
    TestView view;
};

inline std::ostream& operator<<(std::ostream& os, const TextPos& p) {
    return os << "(" << p.x << ", " << p.y << ")";
}
