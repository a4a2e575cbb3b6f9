#include <gtest/gtest.h>

#include "buffer/tests/recordingview.h"

namespace {

using Strings = std::vector<std::u16string>;

class UndoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Fill(buffer, {u""});
        buffer.AttachView(&view);
    }
    // Types like the editing view: a space starts a new group, other
    // characters join the one before.
    void Type(std::u16string_view text) {
        for (char16_t c : text) {
            TextPos caret = last;
            buffer.OpenUndoGroup(c != u' ');
            int endLine = 0;
            int endChar = 0;
            ASSERT_TRUE(
                buffer.InsertAt(nullptr, caret.y, caret.x, std::u16string(1, c), endLine, endChar));
            buffer.CloseUndoGroup();
            last = {endChar, endLine};
        }
    }
    int GroupStarts() const {
        int n = 0;
        for (const auto& r : buffer.UndoRecords()) {
            n += (r.Kind & UNDO_GROUP_START) ? 1 : 0;
        }
        return n;
    }
    CTextBuffer buffer;
    RecordingView view;
    TextPos last;
};

TEST_F(UndoTest, TypingUndoesWordByWord) {
    Type(u"int x");
    ASSERT_EQ(buffer.UndoRecords().size(), 5u);
    EXPECT_EQ(GroupStarts(), 2);
    TextPos caret;
    ASSERT_TRUE(buffer.UndoStep(caret));
    EXPECT_EQ(buffer.LineView(0), u"int");
    EXPECT_EQ(caret, (TextPos{3, 0}));
    ASSERT_TRUE(buffer.UndoStep(caret));
    EXPECT_EQ(buffer.LineView(0), u"");
    EXPECT_EQ(caret, (TextPos{0, 0}));
    EXPECT_FALSE(buffer.HasUndo());
    EXPECT_FALSE(buffer.UndoStep(caret));  // nothing left: refused, position kept
    EXPECT_EQ(buffer.UndoPosition(), 0);
    for (const auto& n : view.calls) {
        EXPECT_EQ(n.source, nullptr);
    }
}

TEST_F(UndoTest, TypingAfterUndoDropsRedoAndJoinsTheGroupBefore) {
    Type(u"int x");
    TextPos caret;
    buffer.UndoStep(caret);
    ASSERT_TRUE(buffer.HasRedo());
    last = caret;
    Type(u"s");
    EXPECT_FALSE(buffer.HasRedo());
    EXPECT_EQ(buffer.UndoRecords().size(), 4u);
    EXPECT_EQ(GroupStarts(), 1);
    buffer.UndoStep(caret);
    EXPECT_EQ(buffer.LineView(0), u"");
    EXPECT_FALSE(buffer.HasUndo());
}

TEST_F(UndoTest, DeletionRecordsJoinedTextAndUndoRestoresLines) {
    Fill(buffer, {u"abcd", u"efgh"});
    ASSERT_TRUE(buffer.DeleteRange(nullptr, 0, 2, 1, 1));
    ASSERT_EQ(buffer.UndoRecords().size(), 1u);
    const UndoRecord& r = buffer.UndoRecords()[0];
    EXPECT_EQ(r.Kind, UNDO_GROUP_START);
    EXPECT_EQ(r.Text, u"cd\r\ne");
    EXPECT_EQ(r.Start, (TextPos{2, 0}));
    EXPECT_EQ(r.End, (TextPos{1, 1}));
    TextPos caret;
    buffer.UndoStep(caret);
    EXPECT_EQ(Lines(buffer), (Strings{u"abcd", u"efgh"}));
    EXPECT_EQ(caret, (TextPos{1, 1}));
    buffer.RedoStep(caret);
    EXPECT_EQ(Lines(buffer), (Strings{u"abfgh"}));
    EXPECT_EQ(caret, (TextPos{2, 0}));
}

TEST_F(UndoTest, UndoPutsBackLinesThatHoldCrExactly) {
    // Lines loaded from a file can hold CR and CR LF; undoing their deletion
    // must not turn those into line breaks.
    const struct {
        Strings lines;  // '#' stands for CR, '~' for LF
        TextPos start;
        TextPos end;
    } cases[] = {
        {{u"a#b", u"c#~d", u"e"}, {1, 0}, {0, 2}},
        {{u"x#y"}, {0, 0}, {3, 0}},
        {{u"##", u"~#~"}, {0, 0}, {3, 1}},
    };
    for (const auto& c : cases) {
        Fill(buffer, c.lines);
        for (int i = 0; i < buffer.LineCount(); ++i) {
            char16_t* text = buffer.WritableLineText(i);
            for (int k = 0; k < buffer.LineLength(i); ++k) {
                text[k] = text[k] == u'#' ? u'\r' : text[k] == u'~' ? u'\n' : text[k];
            }
        }
        const Strings before = Lines(buffer);
        ASSERT_TRUE(buffer.DeleteRange(nullptr, c.start.y, c.start.x, c.end.y, c.end.x));
        TextPos caret;
        buffer.UndoStep(caret);
        EXPECT_EQ(Lines(buffer), before);
        EXPECT_EQ(caret, c.end);
    }
}

TEST_F(UndoTest, RedoAppliesOneWholeGroup) {
    int endLine = 0;
    int endChar = 0;
    buffer.OpenUndoGroup(false);
    buffer.InsertAt(nullptr, 0, 0, u"a", endLine, endChar);
    buffer.InsertAt(nullptr, 0, 1, u"b\r", endLine, endChar);
    buffer.DeleteRange(nullptr, 0, 0, 0, 1);
    buffer.CloseUndoGroup();
    buffer.InsertAt(nullptr, 1, 0, u"z", endLine, endChar);  // its own group
    TextPos caret;
    buffer.UndoStep(caret);
    buffer.UndoStep(caret);
    EXPECT_EQ(Lines(buffer), (Strings{u""}));
    EXPECT_EQ(caret, (TextPos{0, 0}));
    buffer.RedoStep(caret);
    EXPECT_EQ(Lines(buffer), (Strings{u"b", u""}));
    EXPECT_EQ(buffer.UndoPosition(), 3);
    EXPECT_EQ(caret, (TextPos{0, 0}));
    buffer.RedoStep(caret);
    EXPECT_EQ(Lines(buffer), (Strings{u"b", u"z"}));
    EXPECT_EQ(caret, (TextPos{1, 1}));
    EXPECT_FALSE(buffer.RedoStep(caret));
}

TEST_F(UndoTest, FullHistoryDropsTheOldestWholeGroup) {
    int endLine = 0;
    int endChar = 0;
    buffer.OpenUndoGroup(false);
    for (int i = 0; i < 3; ++i) {
        buffer.InsertAt(nullptr, 0, i, u"g", endLine, endChar);
    }
    buffer.CloseUndoGroup();
    while (buffer.UndoRecords().size() < 1024) {
        buffer.InsertAt(nullptr, 0, 0, u"s", endLine, endChar);
    }
    buffer.InsertAt(nullptr, 0, 0, u"n", endLine, endChar);
    EXPECT_EQ(buffer.UndoRecords().size(), 1022u);
    EXPECT_EQ(buffer.UndoPosition(), 1022);
    EXPECT_TRUE(buffer.HasUndo());
    EXPECT_TRUE(buffer.UndoRecords()[0].Kind & UNDO_GROUP_START);
    TextPos caret;
    while (buffer.HasUndo()) {
        buffer.UndoStep(caret);
    }
    EXPECT_EQ(buffer.LineView(0), u"ggg");  // the trimmed group stays in the text
}

TEST_F(UndoTest, AnActionBiggerThanTheLimitStaysUndoableAsAWhole) {
    // Typing 1100 letters in one merged run makes one group larger than the
    // history's limit; trimming must not eat into the group being recorded.
    Type(std::u16string(1100, u'k'));
    ASSERT_TRUE(buffer.HasUndo());
    EXPECT_EQ(buffer.UndoRecords().size(), 1100u);
    EXPECT_TRUE(buffer.UndoRecords()[0].Kind & UNDO_GROUP_START);
    TextPos caret;
    buffer.UndoStep(caret);
    EXPECT_FALSE(buffer.HasUndo());
    EXPECT_EQ(buffer.LineLength(0), 0);
    EXPECT_EQ(caret, (TextPos{0, 0}));
    buffer.RedoStep(caret);
    EXPECT_EQ(buffer.LineLength(0), 1100);

    // The next action starts a group of its own, and the oversized one is
    // then the oldest whole group and goes.
    int endLine = 0;
    int endChar = 0;
    buffer.InsertAt(nullptr, 0, 1100, u" ", endLine, endChar);
    EXPECT_EQ(buffer.UndoRecords().size(), 1u);
    EXPECT_TRUE(buffer.UndoRecords()[0].Kind & UNDO_GROUP_START);
    buffer.UndoStep(caret);
    EXPECT_FALSE(buffer.HasUndo());
    EXPECT_EQ(buffer.LineLength(0), 1100);
}

TEST_F(UndoTest, ReadOnlyRefusesUndoAndRedoAndKeepsPosition) {
    Type(u"ab cd");
    TextPos caret{7, 7};
    buffer.UndoStep(caret);
    buffer.SetReadOnlyFlag(true);
    const int position = buffer.UndoPosition();
    EXPECT_FALSE(buffer.UndoStep(caret));
    EXPECT_FALSE(buffer.RedoStep(caret));
    EXPECT_EQ(buffer.UndoPosition(), position);
    EXPECT_EQ(buffer.LineView(0), u"ab");
    buffer.SetReadOnlyFlag(false);
    EXPECT_TRUE(buffer.RedoStep(caret));
    EXPECT_EQ(buffer.LineView(0), u"ab cd");
}

}  // namespace
