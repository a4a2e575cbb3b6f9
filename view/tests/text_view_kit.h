#pragma once
// The headless test kit of the text views: a view of class View (a top-level
// window over the whole 480x640 screen, in the editor's 8-point font) on its
// own buffer, with helpers to set and read the text, place the caret, send
// commands and check the caret and the selection. The view and edit tests
// build their fixtures on it.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "buffer/lineend.h"
#include "buffer/textbuffer.h"
#include "buffer/textpos.h"
#include "platform/backend/headless/session.h"
#include "resources/resources.h"
#include "view/bare_frame.h"

inline std::ostream& operator<<(std::ostream& os, const TextPos& p) {
    return os << "(" << p.x << ", " << p.y << ")";
}

// Replaces a buffer's text (lines separated by "\n") as a load does: CR LF line
// ends, no undo history.
inline void FillBuffer(CTextBuffer& buffer, std::u16string_view text) {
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
}

template <class View>
class TextViewKit : public ::testing::Test {
  protected:
    // `beforeView` runs before the view is made (a program-wide setting it reads).
    explicit TextViewKit(const std::function<void()>& beforeView = {}) {
        RegisterResources();
        if (beforeView)
            beforeView();
        buffer.InitEmpty(LINEEND_CRLF);
        view.CreateView(nullptr, {0, 0, 480, 640});
        view.SetBaseFont(BareFrameEditorFont());
        view.AttachBuffer(&buffer);
        view.SetFocus();
        session.Settle();
    }
    ~TextViewKit() override {
        view.Destroy();
        buffer.ReleaseAll();
    }

    // Replaces the text (lines separated by "\n") as a load does: no undo
    // history, caret at the start.
    void SetText(std::u16string_view text) {
        FillBuffer(buffer, text);
        view.AttachBuffer(&buffer);
        session.Settle();
    }
    // The whole text, lines joined by "\n".
    std::u16string Text() const {
        std::u16string all;
        for (int i = 0; i < buffer.LineCount(); ++i) {
            if (i > 0)
                all += u'\n';
            all += buffer.LineView(i);
        }
        return all;
    }
    // The client point of the middle of a position's cell.
    platform::Point CellCentre(TextPos pos) {
        const platform::Point p = view.PosToPoint(pos);
        return {p.x + view.CharWidth() / 2, p.y + view.LineHeight() / 2};
    }
    void CaretTo(TextPos p) { view.PlaceCaretAt(p); }
    void Select(TextPos from, TextPos to) {
        view.SetAnchorPos(from);
        view.SelectRange(from, to);
        view.MoveCaret(to);
    }
    void Command(std::uint32_t id) {
        view.SendCommand(static_cast<int>(id));
        session.Settle();
    }
    // Undo groups in the history (records that start one).
    int UndoGroups() const {
        int groups = 0;
        for (const UndoRecord& r : buffer.UndoRecords())
            groups += (r.Kind & UNDO_GROUP_START) != 0 ? 1 : 0;
        return groups;
    }
    void ExpectCaret(TextPos pos) {
        EXPECT_EQ(view.CaretPosition().x, pos.x) << "caret x";
        EXPECT_EQ(view.CaretPosition().y, pos.y) << "caret y";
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
    View view;
};
