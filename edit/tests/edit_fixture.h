/*
 * Gives the editing tests a common base: the view kit running on a view whose inner state they can
 * read and set, plus a way to fill the clipboard. The using declarations in TestEditView change
 * access only, so the tests exercise CEditView's own code.
 */
#pragma once
// An editing view on a headless screen (the test kit's), its state opened to
// the tests.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "buffer/lineend.h"
#include "buffer/textbuffer.h"
#include "edit/edit_view.h"
#include "platform/backend/headless/session.h"
#include "platform/ui/application.h"
#include "resources/resources.h"
#include "view/bare_frame.h"
#include "view/tests/text_view_kit.h"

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

class EditTest : public TextViewKit<TestEditView> {
  protected:
    void PutOnClipboard(std::u16string_view text) {
        platform::Application& app = platform::Application::Current();
        ASSERT_TRUE(app.OpenClipboard(nullptr));
        app.EmptyClipboard();
        // A failed ASSERT leaves only this helper; the calling test runs on.
        ASSERT_TRUE(app.SetClipboardUnicodeText(text));
        app.CloseClipboard();
    }
};
