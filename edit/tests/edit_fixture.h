#pragma once
// An editing view on a headless screen over the whole 480x640 screen, with
// helpers to set the text, read it back and count undo groups.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "buffer/lineend.h"
#include "buffer/textbuffer.h"
#include "edit/edit_view.h"
#include "platform/backend/headless/session.h"
#include "resources/resources.h"
#include "view/bare_frame.h"

class TestEditView : public CEditView {
  public:
    using CEditView::AnchorPos;
    using CEditView::FirstVisibleColumn;
    using CEditView::Overwrite;
    using CEditView::SavedSelectionFrom;
    using CEditView::SavedSelectionTo;
    using CEditView::SavedSelectionValid;
    using CEditView::SelectionFrom;
    using CEditView::SelectionTo;
};

inline std::ostream& operator<<(std::ostream& os, const TextPos& p) {
    return os << "(" << p.x << ", " << p.y << ")";
}

class EditTest : public ::testing::Test {
  protected:
    EditTest() {
        RegisterResources();
        buffer.InitEmpty(LINEEND_CRLF);
        view.CreateView(nullptr, {0, 0, 480, 640});
        view.SetBaseFont(BareFrameEditorFont());
        view.AttachBuffer(&buffer);
        view.SetFocus();
        session.Settle();
    }
    ~EditTest() override {
        view.Destroy();
        buffer.ReleaseAll();
    }

    // Replaces the text (lines separated by "\n") as a load does: no undo
    // history, caret at the start.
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
        int endLine = 0, endChar = 0;
        buffer.InsertRaw(nullptr, 0, 0, crlf, endLine, endChar);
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
    TestEditView view;
};
