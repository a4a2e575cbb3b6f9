/*
 * Drives a CTextBuffer through its editing, flag and copy calls and checks the lines, the
 * capacities, the modified state and what a recording view was told. The fixture attaches that
 * view once, and Load fills the buffer and then forgets the notifications of the filling, so a
 * test counts only those of its own calls. InsertAt and DeleteRange are the edits that undo can
 * take back, while Load goes through InsertRaw and leaves the undo records empty. Mind the order
 * of coordinates: a TextPos is written column first, but the edit calls take the line first.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "buffer/tests/recordingview.h"

namespace {

using Strings = std::vector<std::u16string>;

class BufferTest : public ::testing::Test {
  protected:
    void SetUp() override { buffer.AttachView(&view); }
    // Only the recorded calls are cleared here. Positions to be tracked are set after Load,
    // because the insertion that fills the buffer would already move them.
    void Load(const Strings& lines) {
        Fill(buffer, lines);
        view.calls.clear();
    }
    CTextBuffer buffer;
    RecordingView view;
};

TEST_F(BufferTest, NewBufferIsEmptyAndNotReady) {
    CTextBuffer fresh;
    EXPECT_FALSE(fresh.IsReady());
    EXPECT_EQ(fresh.LineCount(), 0);
    EXPECT_FALSE(fresh.IsModified());
    EXPECT_FALSE(fresh.ReadOnlyFlag());
}

TEST_F(BufferTest, InitEmptyGivesOneEmptyLineAndResets) {
    buffer.InitEmpty(LINEEND_LF);
    EXPECT_TRUE(buffer.IsReady());
    ASSERT_EQ(buffer.LineCount(), 1);
    EXPECT_EQ(buffer.LineLength(0), 0);
    // Even an empty line has storage: capacity is the next multiple of 16 above the length, so 0
    // gives 16.
    EXPECT_EQ(buffer.Line(0).Capacity, 16);
    EXPECT_EQ(buffer.LineEndMode(), LINEEND_LF);
    ASSERT_EQ(view.calls.size(), 1u);
    EXPECT_EQ(view.calls[0].hints, HINT_RESET);
    EXPECT_EQ(view.calls[0].line, -1);
    EXPECT_FALSE(view.calls[0].hasContext);
    EXPECT_EQ(view.calls[0].source, nullptr);

    buffer.ReleaseAll();
    EXPECT_FALSE(buffer.IsReady());
    EXPECT_EQ(buffer.LineCount(), 0);
    EXPECT_EQ(view.calls.size(), 1u);  // no notification on release
}

TEST_F(BufferTest, OutOfRangeReadsAnswerZeroAndNull) {
    Load({u"ab"});
    // LineCount() is the first index past the end, the nearest one that must be refused.
    EXPECT_EQ(buffer.LineLength(buffer.LineCount()), 0);
    EXPECT_EQ(buffer.LineText(buffer.LineCount()), nullptr);
    EXPECT_EQ(buffer.WritableLineText(buffer.LineCount()), nullptr);
}

// The positions at and end are column first. The hints differ by whether the edit changes the
// number of lines: 0x0003 when it does, 0x0101 when it stays within one line.
struct InsertCase {
    const char* name;
    Strings before;
    TextPos at;
    std::u16string text;
    Strings after;
    TextPos end;
    unsigned hints;
};

TEST_F(BufferTest, InsertSplitsOnlyAtCr) {
    // The strings with a zero character carry an explicit length, since building them from the
    // bare literal would stop at the zero.
    const InsertCase cases[] = {
        {"crlf in middle", {u"abcdef"}, {3, 0}, u"\r\n", {u"abc", u"def"}, {0, 1}, 0x0003},
        {"lone lf stays", {u""}, {0, 0}, u"a\nb", {u"a\nb"}, {3, 0}, 0x0101},
        {"trailing cr adds line", {u"q"}, {1, 0}, u"x\r", {u"qx", u""}, {0, 1}, 0x0003},
        {"cr cr lf", {u"ab"}, {1, 0}, u"1\r\r\n2", {u"a1", u"", u"2b"}, {1, 2}, 0x0003},
        {"lf cr is lf then break", {u""}, {0, 0}, u"a\n\rb", {u"a\n", u"b"}, {1, 1}, 0x0003},
        {"nul is a character",
         {u"xy"},
         {1, 0},
         std::u16string(u"\0\t\u00e9", 3),
         {std::u16string(u"x\0\t\u00e9y", 5)},
         {4, 0},
         0x0101},
        {"into middle line",
         {u"a", u"b", u"c"},
         {1, 1},
         u"1\r2\r3",
         {u"a", u"b1", u"2", u"3", u"c"},
         {1, 3},
         0x0003},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.before);
        // Starting from -1, which is no valid position, shows up a call that succeeds without
        // setting its results.
        int endLine = -1;
        int endChar = -1;
        ASSERT_TRUE(buffer.InsertRaw(&view, c.at.y, c.at.x, c.text, endLine, endChar));
        EXPECT_EQ(Lines(buffer), c.after);
        // The call returns line and column separately; they are swapped into the column-first
        // order of TextPos here.
        EXPECT_EQ((TextPos{endChar, endLine}), c.end);
        ASSERT_EQ(view.calls.size(), 1u);
        const Notification& n = view.calls[0];
        EXPECT_EQ(n.hints, c.hints);
        EXPECT_EQ(n.line, c.at.y);
        EXPECT_EQ(n.source, &view);
        EXPECT_TRUE(n.insertion);
        EXPECT_EQ(n.start, c.at);
        EXPECT_EQ(n.end, c.end);
        EXPECT_TRUE(buffer.IsModified());
    }
}

TEST_F(BufferTest, InsertingTheLinesOwnTextIsSafe) {
    // A caller may hand in a view of the very line it inserts into (duplicate
    // a line, paste a selection); that text changes or moves while it is
    // inserted.
    const struct {
        std::u16string line;  // '#' stands for CR
        int pos;
        std::u16string after;
    } cases[] = {
        {u"abc", 1, u"aabcbc"},                                      // fits the storage
        {u"abcdefghijklmno", 1, u"aabcdefghijklmnobcdefghijklmno"},  // reallocates
        {u"ab#cd", 3, u"ab#ab#cdcd"},                                // splits at its CR
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.line.begin(), c.line.end()));
        Load({c.line});
        char16_t* text = buffer.WritableLineText(0);
        std::replace(text, text + buffer.LineLength(0), u'#', u'\r');
        std::u16string expected = c.after;
        std::replace(expected.begin(), expected.end(), u'#', u'\r');
        int endLine = 0;
        int endChar = 0;
        ASSERT_TRUE(buffer.InsertAt(nullptr, 0, c.pos, buffer.LineView(0), endLine, endChar));
        // Joining with CR makes a line break and a CR inside a line look the same, so one expected
        // string serves all cases. "ab#cd" becomes the lines "ab#ab" and "cdcd", which join to
        // "ab#ab#cdcd".
        std::u16string joined;
        buffer.CopyRange(0, 0, buffer.LineCount() - 1, buffer.LineLength(buffer.LineCount() - 1),
                         joined, u"\r");
        EXPECT_EQ(joined, expected);
        // Redo has to bring back the text as it was when inserted, although the line it was taken
        // from has changed since.
        TextPos caret;
        buffer.UndoStep(caret);
        buffer.RedoStep(caret);
        buffer.CopyRange(0, 0, buffer.LineCount() - 1, buffer.LineLength(buffer.LineCount() - 1),
                         joined, u"\r");
        EXPECT_EQ(joined, expected);
    }
}

TEST_F(BufferTest, InsertionMovesOnlyPositionsAfterThePoint) {
    Load({u"abcdef", u"xyz"});
    view.positions = {{3, 0}, {4, 0}, {2, 0}, {1, 1}};
    int endLine = 0;
    int endChar = 0;
    buffer.InsertRaw(nullptr, 0, 3, u"\r\n", endLine, endChar);
    EXPECT_EQ(view.positions, (std::vector<TextPos>{{3, 0}, {1, 1}, {2, 0}, {1, 2}}));
}

TEST_F(BufferTest, DeleteAcrossLinesJoinsAndMovesPositions) {
    Load({u"abcd", u"efgh", u"ijkl", u"mnop"});
    view.positions = {{0, 1}, {3, 1}, {0, 2}, {3, 2}, {0, 3}, {1, 0}, {3, 0}};
    ASSERT_TRUE(buffer.DeleteRaw(nullptr, 0, 2, 2, 1));
    EXPECT_EQ(Lines(buffer), (Strings{u"abjkl", u"mnop"}));
    EXPECT_EQ(view.positions,
              (std::vector<TextPos>{{2, 0}, {2, 0}, {2, 0}, {4, 0}, {0, 1}, {1, 0}, {2, 0}}));
    ASSERT_EQ(view.calls.size(), 1u);
    EXPECT_EQ(view.calls[0].hints, 0x0003u);
    EXPECT_FALSE(view.calls[0].insertion);
    EXPECT_EQ(view.calls[0].start, (TextPos{2, 0}));
    EXPECT_EQ(view.calls[0].end, (TextPos{1, 2}));
}

// Two columns go, so column 6 becomes 4, while columns 2, 3 and 4 all meet at 2, the end of the
// range included.
TEST_F(BufferTest, DeleteWithinLine) {
    Load({u"abcdef", u"x"});
    view.positions = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {6, 0}, {0, 1}};
    ASSERT_TRUE(buffer.DeleteRaw(nullptr, 0, 2, 0, 4));
    EXPECT_EQ(Lines(buffer), (Strings{u"abef", u"x"}));
    EXPECT_EQ(view.positions,
              (std::vector<TextPos>{{1, 0}, {2, 0}, {2, 0}, {2, 0}, {4, 0}, {0, 1}}));
    EXPECT_EQ(view.calls[0].hints, 0x0101u);
}

// The flag stops the raw edits as well as the undoable ones, and a refused edit leaves no trace:
// no notification, no undo record, no modified state.
TEST_F(BufferTest, ReadOnlyRefusesEditsSilently) {
    Load({u"abc"});
    buffer.SetReadOnlyFlag(true);
    int endLine = 0;
    int endChar = 0;
    EXPECT_FALSE(buffer.InsertRaw(nullptr, 0, 0, u"x", endLine, endChar));
    EXPECT_FALSE(buffer.InsertAt(nullptr, 0, 0, u"x", endLine, endChar));
    EXPECT_FALSE(buffer.DeleteRaw(nullptr, 0, 0, 0, 1));
    EXPECT_FALSE(buffer.DeleteRange(nullptr, 0, 0, 0, 1));
    EXPECT_EQ(Lines(buffer), (Strings{u"abc"}));
    EXPECT_TRUE(view.calls.empty());
    EXPECT_FALSE(buffer.IsModified());
    EXPECT_TRUE(buffer.UndoRecords().empty());
}

TEST_F(BufferTest, PositionsOutsideTheTextAreRefused) {
    Load({u"abc", u"de"});
    int endLine = 0;
    int endChar = 0;
    const TextPos bad[] = {{4, 0}, {-1, 0}, {0, 2}, {0, -1}, {3, 1}};
    for (const TextPos& p : bad) {
        EXPECT_FALSE(buffer.InsertAt(nullptr, p.y, p.x, u"x", endLine, endChar));
        EXPECT_FALSE(buffer.DeleteRange(nullptr, 0, 0, p.y, p.x));
    }
    EXPECT_FALSE(buffer.DeleteRange(nullptr, 1, 0, 0, 2));  // start after end
    EXPECT_FALSE(buffer.DeleteRaw(nullptr, 0, 2, 0, 1));
    EXPECT_EQ(Lines(buffer), (Strings{u"abc", u"de"}));
    EXPECT_TRUE(view.calls.empty());
    EXPECT_TRUE(buffer.UndoRecords().empty());
    EXPECT_EQ(buffer.LineFlags(9), 0u);
}

// Capacity is worked out anew only when the text no longer fits. A line created with 16 characters
// therefore gets 32, but one that grows to 16 within a capacity of 16 keeps it, and only the 17th
// character takes it to 32.
TEST_F(BufferTest, CapacityRoundsUpAndNeverShrinks) {
    buffer.InitEmpty(LINEEND_CRLF);
    int endLine = 0;
    int endChar = 0;
    const std::u16string fifteen(15, u'a');
    buffer.InsertRaw(nullptr, 0, 0, u"\r" + fifteen, endLine, endChar);  // line created with 15
    EXPECT_EQ(buffer.Line(1).Capacity, 16);
    const char16_t* storage = buffer.LineText(1);
    buffer.InsertRaw(nullptr, 1, 15, u"b", endLine, endChar);
    EXPECT_EQ(buffer.Line(1).Capacity, 16);
    EXPECT_EQ(buffer.LineText(1), storage);  // kept its storage
    buffer.InsertRaw(nullptr, 1, 16, u"c", endLine, endChar);
    EXPECT_EQ(buffer.Line(1).Capacity, 32);
    buffer.DeleteRaw(nullptr, 1, 0, 1, 17);
    // Emptying the line keeps the larger storage, so the next insertions need no new one.
    EXPECT_EQ(buffer.Line(1).Capacity, 32);
    EXPECT_EQ(buffer.LineLength(1), 0);

    buffer.InsertRaw(nullptr, 1, 0, u"\r" + std::u16string(16, u'z'), endLine, endChar);
    EXPECT_EQ(buffer.Line(2).Capacity, 32);  // created with 16
}

// The result replaces what the string held before, here "old", and an empty range leaves it empty.
// The empty middle line shows as two separators in a row.
TEST_F(BufferTest, CopyRangeJoinsWithSeparator) {
    Load({u"ab", u"", u"cd"});
    std::u16string out = u"old";
    buffer.CopyRange(0, 1, 2, 1, out);
    EXPECT_EQ(out, u"b\r\n\r\nc");
    buffer.CopyRange(0, 0, 2, 2, out, u"|");
    EXPECT_EQ(out, u"ab||cd");
    buffer.CopyRange(2, 0, 2, 1, out, u"");
    EXPECT_EQ(out, u"c");
    buffer.CopyRange(0, 1, 0, 1, out);
    EXPECT_EQ(out, u"");
}

TEST_F(BufferTest, ViewsAreToldInAttachmentOrder) {
    Load({u"x"});
    // A RecordingView keeps its calls to itself and can't show who came first, so these views
    // write their ids to one shared log.
    struct OrderView : CTextBufferView {
        std::vector<int>* log;
        int id;
        OrderView(std::vector<int>* l, int i) : log(l), id(i) {}
        void OnTextChanged(CTextBufferView*, const ChangeContext*, unsigned, int) override {
            log->push_back(id);
        }
    };
    std::vector<int> log;
    OrderView a(&log, 1);
    OrderView b(&log, 2);
    buffer.AttachView(&a);
    buffer.AttachView(&b);
    buffer.DetachView(&view);
    RecordingView unattached;
    buffer.DetachView(&unattached);  // nothing happens
    // A flag change reaches the views without editing the text; each remaining view logs once.
    buffer.ChangeLineFlag(0, 1, true, false);
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
    EXPECT_TRUE(view.calls.empty());
}

TEST_F(BufferTest, ExclusiveFlagMovesFromOtherLine) {
    Load({u"0", u"1", u"2", u"3", u"4", u"5", u"6"});
    buffer.ChangeLineFlag(2, 1u << 3, true, false);
    view.calls.clear();
    buffer.ChangeLineFlag(5, 1u << 3, true, true);
    EXPECT_EQ(buffer.LineFlags(2), 0u);
    EXPECT_EQ(buffer.LineFlags(5), 1u << 3);
    ASSERT_EQ(view.calls.size(), 2u);
    EXPECT_EQ(view.calls[0].line, 2);
    EXPECT_EQ(view.calls[1].line, 5);
    for (const auto& n : view.calls) {
        EXPECT_EQ(n.hints, 0x0300u);
        EXPECT_FALSE(n.hasContext);
        EXPECT_EQ(n.source, nullptr);
    }
    EXPECT_FALSE(buffer.IsModified());
    EXPECT_TRUE(buffer.UndoRecords().empty());
}

// ChangeLineFlag accepts a mask of exactly one bit; 6 and 0 are ignored. Line -1 stands for the
// first line that carries the flag, and does nothing if there is none.
TEST_F(BufferTest, FlagChangesThatChangeNothingAreSilent) {
    Load({u"0", u"1", u"2"});
    buffer.ChangeLineFlag(-1, 1u << 3, false, false);  // nobody carries it
    buffer.ChangeLineFlag(1, 6, true, false);          // two bits
    buffer.ChangeLineFlag(1, 0, true, false);
    buffer.ChangeLineFlag(1, 1u << 2, false, false);  // already clear
    EXPECT_TRUE(view.calls.empty());
    EXPECT_EQ(buffer.FirstLineWithFlag(~0u), -1);

    buffer.ChangeLineFlag(1, 1u << 3, true, false);
    buffer.ChangeLineFlag(2, 1u << 3, true, false);
    buffer.ChangeLineFlag(2, 1u << 1, true, false);
    view.calls.clear();
    buffer.ChangeLineFlag(1, 1u << 3, true, true);  // already set: nothing, line 2 keeps it
    EXPECT_TRUE(view.calls.empty());
    EXPECT_EQ(buffer.FindFlaggedLine(1u << 3), 1);
    EXPECT_EQ(buffer.FindFlaggedLine(6), -1);
    EXPECT_EQ(buffer.FirstLineWithFlag(6), 2);

    buffer.ChangeLineFlag(-1, 1u << 3, false, true);  // clears the first carrier only
    EXPECT_EQ(buffer.LineFlags(1), 0u);
    EXPECT_EQ(buffer.LineFlags(2), (1u << 3) | (1u << 1));
    ASSERT_EQ(view.calls.size(), 1u);
    EXPECT_EQ(view.calls[0].line, 1);

    CTextBuffer empty;
    EXPECT_EQ(empty.FirstLineWithFlag(1), -1);
}

// The pointer leads to the same storage that LineView reads, so the change is visible at once, but
// the buffer doesn't notice it: whoever writes here must tell the views himself.
TEST_F(BufferTest, WritableLineTextChangesNothingElse) {
    Load({u"dim x"});
    char16_t* text = buffer.WritableLineText(0);
    text[0] = u'D';
    EXPECT_EQ(buffer.LineView(0), u"Dim x");
    EXPECT_TRUE(view.calls.empty());
    EXPECT_FALSE(buffer.IsModified());
    EXPECT_TRUE(buffer.UndoRecords().empty());
}

TEST_F(BufferTest, ModifiedHookRunsWhileStoredStateIsFalse) {
    struct CountingBuffer : CTextBuffer {
        int calls = 0;
        void SetModifiedState(bool) override { ++calls; }  // never stores, like a document's
    };
    CountingBuffer counting;
    counting.InitEmpty(LINEEND_CRLF);
    int endLine = 0;
    int endChar = 0;
    counting.InsertAt(nullptr, 0, 0, u"a", endLine, endChar);
    counting.InsertAt(nullptr, 0, 1, u"b", endLine, endChar);
    EXPECT_EQ(counting.calls, 2);  // Modified stays false, so every change calls it
    EXPECT_FALSE(counting.IsModified());

    // The plain buffer's own hook stores the state, so here the edit does leave it modified.
    Load({u"x"});
    buffer.InsertAt(nullptr, 0, 0, u"a", endLine, endChar);
    EXPECT_TRUE(buffer.IsModified());
}

}  // namespace
