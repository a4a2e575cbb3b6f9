#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "buffer/tests/recordingview.h"

namespace {

using Strings = std::vector<std::u16string>;

// The view is attached after the first fill, so that fill leaves nothing in its list of calls.
// Tests that count calls still clear the list first, because their own fills and edits come after
// the attachment.
class UndoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Fill(buffer, {u""});
        buffer.AttachView(&view);
    }
    // Types like the editing view: a space starts a new group, other
    // characters join the one before.
    void Type(std::u16string_view text) {
        // Each character is one insertion in its own open and close pair, so words become groups
        // only through the join flag. The very first character also asks to join, but with no
        // group before it, it starts one: "int x" gives five records with starts at "i" and at the
        // space.
        for (char16_t c : text) {
            TextPos caret = last;
            buffer.OpenUndoGroup(c != u' ');
            int endLine = 0;
            int endChar = 0;
            // A failed assertion here leaves only this helper; the calling test goes on.
            ASSERT_TRUE(
                buffer.InsertAt(nullptr, caret.y, caret.x, std::u16string(1, c), endLine, endChar));
            buffer.CloseUndoGroup();
            // The buffer reports line before column, while a position holds the column first.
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
    // Where the next typed character goes. Undo and redo do not move it, so a test that types
    // after an undo must set it by hand.
    TextPos last;
};

TEST_F(UndoTest, TypingUndoesWordByWord) {
    Type(u"int x");
    ASSERT_EQ(buffer.UndoRecords().size(), 5u);
    EXPECT_EQ(GroupStarts(), 2);
    TextPos caret;
    // The first step takes back " x", the space having opened that group, and the second takes
    // back "int".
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
    // Without this, typing would go on at column 5 of a line that is now three characters long.
    last = caret;
    Type(u"s");
    EXPECT_FALSE(buffer.HasRedo());
    // The two undone records of " x" are dropped and "s" is added to the three of "int". It
    // carries no group start, so the next undo removes all four letters at once.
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
    // The deleted text is kept as one string, with the break between the two lines written as CR
    // LF.
    EXPECT_EQ(r.Text, u"cd\r\ne");
    EXPECT_EQ(r.Start, (TextPos{2, 0}));
    EXPECT_EQ(r.End, (TextPos{1, 1}));
    TextPos caret;
    buffer.UndoStep(caret);
    EXPECT_EQ(Lines(buffer), (Strings{u"abcd", u"efgh"}));
    // After undoing a deletion the caret is at the end of the restored text; after redoing it, at
    // the point where the text was.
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
    // The last row is the hardest: "##" and "~#~" joined by a line break give a run made only of
    // CR and LF, in which the real break cannot be told from the characters by looking at the text
    // alone.
    for (const auto& c : cases) {
        Fill(buffer, c.lines);
        for (int i = 0; i < buffer.LineCount(); ++i) {
            char16_t* text = buffer.WritableLineText(i);
            for (int k = 0; k < buffer.LineLength(i); ++k) {
                // One unit is swapped for one unit, so line lengths and the columns in the table
                // stay right.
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

TEST_F(UndoTest, InsertedLinesKeepTheirCrThroughUndoAndRedo) {
    // Whole lines put in as they are (a recovered text, say): a CR or CR LF
    // inside a line stays a character, also when the insertion is redone.
    const struct {
        Strings into;
        TextPos at;
        Strings lines;  // '#' stands for CR, '~' for LF
        Strings after;
    } cases[] = {
        {{u""}, {0, 0}, {u"a#b", u"c#~d", u"e"}, {u"a#b", u"c#~d", u"e"}},
        {{u"xy"}, {1, 0}, {u"#"}, {u"x#y"}},
        {{u"xy", u"z"}, {1, 0}, {u"##", u"~#~", u""}, {u"x##", u"~#~", u"y", u"z"}},
    };
    // Works on its own copy, so the table keeps its marks and can be converted again for the check
    // after redo.
    auto real = [](Strings lines) {
        for (auto& line : lines) {
            for (char16_t& ch : line) {
                ch = ch == u'#' ? u'\r' : ch == u'~' ? u'\n' : ch;
            }
        }
        return lines;
    };
    for (const auto& c : cases) {
        Fill(buffer, c.into);
        int endLine = 0;
        int endChar = 0;
        ASSERT_TRUE(buffer.InsertLinesAt(nullptr, c.at.y, c.at.x, real(c.lines), endLine, endChar));
        EXPECT_EQ(Lines(buffer), real(c.after));
        const int lastAdded = static_cast<int>(c.lines.size()) - 1;
        EXPECT_EQ(endLine, c.at.y + lastAdded);
        TextPos caret;
        ASSERT_TRUE(buffer.UndoStep(caret));
        EXPECT_EQ(Lines(buffer), c.into);
        ASSERT_TRUE(buffer.RedoStep(caret));
        EXPECT_EQ(Lines(buffer), real(c.after));
        EXPECT_EQ(caret, (TextPos{endChar, endLine}));
    }
}

TEST_F(UndoTest, RedoAppliesOneWholeGroup) {
    int endLine = 0;
    int endChar = 0;
    // The group's three edits give "a", then "ab" and an empty line, then "b" and an empty line.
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
    // Three records are applied again, not one. The caret comes from the last of them, a deletion
    // that started at column 0.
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
    // The group of three plus 1021 single insertions fill the history to exactly 1024 records.
    while (buffer.UndoRecords().size() < 1024) {
        buffer.InsertAt(nullptr, 0, 0, u"s", endLine, endChar);
    }
    // This would be record 1025. Dropping only one record would leave a group without its start,
    // so all three of the oldest group go: 1025 - 3 = 1022, and the undo position moves down with
    // them.
    buffer.InsertAt(nullptr, 0, 0, u"n", endLine, endChar);
    EXPECT_EQ(buffer.UndoRecords().size(), 1022u);
    EXPECT_EQ(buffer.UndoPosition(), 1022);
    EXPECT_TRUE(buffer.HasUndo());
    EXPECT_TRUE(buffer.UndoRecords()[0].Kind & UNDO_GROUP_START);
    TextPos caret;
    while (buffer.HasUndo()) {
        buffer.UndoStep(caret);
    }
    // Later insertions went in at column 0, in front of this text, so undoing them leaves it
    // whole.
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
    // 1101 records less the 1100 of the oversized group leave the space alone, and undoing it can
    // no longer reach the letters.
    EXPECT_EQ(buffer.UndoRecords().size(), 1u);
    EXPECT_TRUE(buffer.UndoRecords()[0].Kind & UNDO_GROUP_START);
    buffer.UndoStep(caret);
    EXPECT_FALSE(buffer.HasUndo());
    EXPECT_EQ(buffer.LineLength(0), 1100);
}

TEST_F(UndoTest, ReadOnlyRefusesUndoAndRedoAndKeepsPosition) {
    Type(u"ab cd");
    TextPos caret{7, 7};
    // Undoes " cd" and leaves "ab", so there is a step to take in both directions and the refusals
    // below can come only from the flag.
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

namespace {

// '#' stands for CR and '~' for LF inside a line.
std::u16string WithBreakChars(std::u16string text) {
    // Keeps the length unchanged; callers copy the result over the stored line, which has room for
    // just as many units.
    for (char16_t& c : text) {
        c = c == u'#' ? u'\r' : c == u'~' ? u'\n' : c;
    }
    return text;
}

}  // namespace

TEST_F(UndoTest, ReplaceInLineIsOneChangeThatUndoesAndRedoesExactly) {
    const struct {
        std::u16string line;
        // Columns in the line as it was before the change, not shifted by earlier replacements.
        // Ranges may touch, as 4 to 7 and 7 to 10 do in the first row.
        std::vector<std::int32_t> starts;
        std::int32_t length;
        std::u16string with;
        std::u16string result;
    } cases[] = {
        {u"foo foofoo x", {0, 4, 7}, 3, u"barbaz", u"barbaz barbazbarbaz x"},
        {u"abab", {0, 2}, 2, u"", u""},
        // CR and LF between the ranges stay characters of the line through
        // undo and redo.
        {u"a#b a~b#c", {2, 6}, 1, u"xy", u"a#xy a~xy#c"},
        {u"#a#a#", {1, 3}, 1, u"", u"###"},
    };
    for (const auto& c : cases) {
        Fill(buffer, {u"first", c.line, u"last"});
        char16_t* text = buffer.WritableLineText(1);
        const std::u16string line = WithBreakChars(c.line);
        std::copy(line.begin(), line.end(), text);
        view.calls.clear();
        // With a length of 2 or 3 the second position lies inside the first range; with a length
        // of 1 it sits right at the range's end. Both are expected to move to the range's start.
        view.positions = {{0, 0}, {c.starts[0] + 1, 1}, {buffer.LineLength(1), 1}, {0, 2}};
        const Strings before = Lines(buffer);
        ASSERT_TRUE(buffer.ReplaceInLine(nullptr, 1, c.starts, c.length, c.with));
        const Strings after = {u"first", WithBreakChars(c.result), u"last"};
        EXPECT_EQ(Lines(buffer), after);
        // One notification for the line, however many ranges were replaced.
        ASSERT_EQ(view.calls.size(), 1u);
        EXPECT_EQ(view.calls[0].hints, HINT_LENGTHS | HINT_SINGLELINE);
        EXPECT_EQ(view.calls[0].line, 1);
        // Inside the first range: to the start of its new text; the line's
        // end stays the line's end; other lines do not move.
        EXPECT_EQ(view.positions[0], (TextPos{0, 0}));
        EXPECT_EQ(view.positions[1], (TextPos{c.starts[0], 1}));
        EXPECT_EQ(view.positions[2], (TextPos{static_cast<int>(after[1].size()), 1}));
        EXPECT_EQ(view.positions[3], (TextPos{0, 2}));

        TextPos caret;
        ASSERT_TRUE(buffer.UndoStep(caret));
        EXPECT_EQ(Lines(buffer), before);
        // One step takes back the whole call. In the later rows this also relies on the fill
        // leaving no history from the row before.
        EXPECT_FALSE(buffer.HasUndo());
        ASSERT_TRUE(buffer.RedoStep(caret));
        EXPECT_EQ(Lines(buffer), after);
        EXPECT_FALSE(buffer.HasRedo());
    }
}

TEST_F(UndoTest, ALinesReplacementsUndoAndRedoInOneChangeOfTheLine) {
    // Ranges with CR characters between them (a file whose only line breaks
    // are CRs is one line) still come back with one change of the line each
    // way, not one per range: undo and redo stay one pass over the line.
    std::u16string line;
    std::vector<std::int32_t> starts;
    for (int i = 0; i < 1000; ++i) {
        // Each piece is 8 units long with "foo" at offset 2, so the starts are 2, 10, 18 and so
        // on.
        starts.push_back(static_cast<std::int32_t>(line.size()) + 2);
        line += u"x foo#y~";
    }
    Fill(buffer, {u"first", line, u"last"});
    const std::u16string breaks = WithBreakChars(line);
    std::copy(breaks.begin(), breaks.end(), buffer.WritableLineText(1));
    const Strings before = Lines(buffer);
    ASSERT_TRUE(buffer.ReplaceInLine(nullptr, 1, starts, 3, u"ab"));
    const Strings after = Lines(buffer);
    std::u16string replaced = line;
    // The expected text is built on the marked line, and the marks are converted afterwards. The
    // search may resume at the replacement itself, because "ab" holds no "foo".
    for (std::size_t i = 0, at = 0; (at = replaced.find(u"foo", at)) != std::u16string::npos; ++i)
        replaced.replace(at, 3, u"ab");
    ASSERT_EQ(after, (Strings{u"first", WithBreakChars(replaced), u"last"}));

    TextPos caret;
    view.calls.clear();
    ASSERT_TRUE(buffer.UndoStep(caret));
    EXPECT_EQ(Lines(buffer), before);
    EXPECT_FALSE(buffer.HasUndo());
    // Two calls for 1000 ranges: the number does not grow with the ranges.
    EXPECT_EQ(view.calls.size(), 2u);
    view.calls.clear();
    ASSERT_TRUE(buffer.RedoStep(caret));
    EXPECT_EQ(Lines(buffer), after);
    EXPECT_EQ(view.calls.size(), 2u);
    for (const auto& call : view.calls)
        EXPECT_EQ(call.line, 1);
    // The caret ends behind the last replacement. Pieces are now 7 units long, so that is 999 * 7
    // + 2 + 2 = 6997.
    EXPECT_EQ(caret, (TextPos{static_cast<int>(replaced.rfind(u"ab")) + 2, 1}));
}

TEST_F(UndoTest, ReplaceInLineRefusesRangesItCannotTake) {
    const struct {
        const char* name;
        std::vector<std::int32_t> starts;
        std::int32_t length;
        std::u16string with;
        bool readOnly;
    } cases[] = {
        {"overlapping", {0, 1}, 2, u"x", false},
        {"out of order", {3, 0}, 1, u"x", false},
        {"past the end", {4}, 3, u"x", false},
        {"before the start", {-1}, 1, u"x", false},
        {"empty ranges", {0}, 0, u"x", false},
        {"a line break in the new text", {0}, 1, u"x\ry", false},
        {"read-only", {0}, 1, u"x", true},
    };
    // A refused call must leave no trace: the same text, no call to the view and no record. "Past
    // the end" is 4 + 3 = 7 in a line of 6.
    for (const auto& c : cases) {
        Fill(buffer, {u"abcdef"});
        buffer.SetReadOnlyFlag(c.readOnly);
        view.calls.clear();
        EXPECT_FALSE(buffer.ReplaceInLine(nullptr, 0, c.starts, c.length, c.with)) << c.name;
        EXPECT_EQ(Lines(buffer), Strings{u"abcdef"}) << c.name;
        EXPECT_TRUE(view.calls.empty()) << c.name;
        EXPECT_FALSE(buffer.HasUndo()) << c.name;
        // Cleared again so that the refusal after the loop is due to the line number, not to the
        // flag.
        buffer.SetReadOnlyFlag(false);
    }
    EXPECT_FALSE(buffer.ReplaceInLine(nullptr, 1, {0}, 1, u"x"));  // no such line
}

TEST_F(UndoTest, ManyReplacedLinesAreOneGroupBeyondTheLimit) {
    // Replace All over more lines than the history holds records: one step.
    Strings lines(1500, u"a rx b rx");
    Fill(buffer, lines);
    buffer.OpenUndoGroup(false);
    for (int i = 0; i < 1500; ++i) {
        ASSERT_TRUE(buffer.ReplaceInLine(nullptr, i, {2, 7}, 2, u"count"));
    }
    buffer.CloseUndoGroup();
    // Kept as one record of what was replaced where, not two per line.
    EXPECT_EQ(buffer.UndoRecords().size(), 1u);
    EXPECT_EQ(Lines(buffer)[1499], u"a count b count");
    TextPos caret;
    ASSERT_TRUE(buffer.UndoStep(caret));
    EXPECT_FALSE(buffer.HasUndo());
    EXPECT_EQ(Lines(buffer), lines);
    ASSERT_TRUE(buffer.RedoStep(caret));
    EXPECT_EQ(Lines(buffer)[0], u"a count b count");
}

namespace {

// Non-overlapping matches of `what` from the left, letters compared without
// case when asked, as Replace All finds them.
std::vector<std::int32_t> MatchesIn(std::u16string_view line, std::u16string_view what,
                                    bool ignoreCase) {
    auto same = [&](char16_t a, char16_t b) {
        auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
        return ignoreCase ? lower(a) == lower(b) : a == b;
    };
    std::vector<std::int32_t> starts;
    for (std::size_t i = 0; i + what.size() <= line.size();) {
        std::size_t k = 0;
        while (k < what.size() && same(line[i + k], what[k])) {
            ++k;
        }
        if (k == what.size()) {
            starts.push_back(static_cast<std::int32_t>(i));
            i += what.size();
        } else {
            ++i;
        }
    }
    return starts;
}

}  // namespace

// Replace All over random lines (matches of one case and of mixed case, new
// texts longer, shorter and empty, CR characters inside lines, typing and
// two replacements with different texts in one group), checked against a
// model after each step; then the whole history is undone and redone,
// checking every state and where the caret goes.
TEST_F(UndoTest, ReplaceAllUndoAndRedoMatchAModel) {
    std::mt19937 rng(5);
    const char16_t alphabet[] = u"abAB \r";
    Strings model;
    for (int i = 0; i < 300; ++i) {
        std::u16string line;
        const int n = static_cast<int>(rng() % 30);
        for (int k = 0; k < n; ++k) {
            line += alphabet[rng() % 6];
        }
        model.push_back(line);
    }
    // Fill breaks lines at CR: the CR characters go in afterwards.
    Strings filled = model;
    for (std::u16string& line : filled) {
        std::replace(line.begin(), line.end(), u'\r', u'#');
    }
    Fill(buffer, filled);
    for (int y = 0; y < static_cast<int>(model.size()); ++y) {
        std::copy(model[y].begin(), model[y].end(), buffer.WritableLineText(y));
    }
    ASSERT_EQ(Lines(buffer), model);
    const struct {
        std::u16string what;
        std::u16string with;
        bool ignoreCase;
        bool typeFirst;  // an insertion opens the group
    } steps[] = {
        {u"ab", u"xyz", false, false}, {u"ab", u"q", true, false},   {u"a", u"", true, true},
        {u"b b", u"BB", true, false},  {u"b", u"q\n", false, false}, {u"B", u"b", false, true},
    };
    std::vector<Strings> states = {model};
    struct Carets {
        TextPos undo, redo;
        bool known;
    };
    std::vector<Carets> carets;
    for (std::size_t step = 0; step < std::size(steps); ++step) {
        const auto& c = steps[step];
        SCOPED_TRACE(testing::Message() << "step " << step);
        const std::size_t recordsBefore = buffer.UndoRecords().size();
        buffer.OpenUndoGroup(false);
        if (c.typeFirst) {
            int endLine = 0;
            int endChar = 0;
            ASSERT_TRUE(buffer.InsertAt(nullptr, 0, 0, u"Ab", endLine, endChar));
            model[0].insert(0, u"Ab");
        }
        Carets caret{{}, {}, !c.typeFirst};
        bool firstLine = true;
        for (int pass = 0; pass < 2; ++pass) {
            // The second pass puts the upper-case form back in the same group:
            // one record cannot hold both new texts.
            const std::u16string with = pass == 0 ? c.with : c.what;
            const std::u16string what = pass == 0 ? c.what : c.with;
            if (pass == 1 && (what.empty() || step % 2 == 0)) {
                continue;
            }
            for (int y = 0; y < static_cast<int>(model.size()); ++y) {
                const auto starts = MatchesIn(model[y], what, c.ignoreCase && pass == 0);
                if (starts.empty()) {
                    continue;
                }
                ASSERT_TRUE(buffer.ReplaceInLine(nullptr, y, starts,
                                                 static_cast<std::int32_t>(what.size()), with));
                for (std::size_t i = starts.size(); i-- > 0;) {
                    model[y].replace(static_cast<std::size_t>(starts[i]), what.size(), with);
                }
                if (firstLine) {
                    caret.undo = {starts.back() + static_cast<int>(what.size()), y};
                    firstLine = false;
                }
                caret.redo = {starts.back() +
                                  static_cast<int>(starts.size() - 1) *
                                      static_cast<int>(with.size() - what.size()) +
                                  static_cast<int>(with.size()),
                              y};
            }
        }
        buffer.CloseUndoGroup();
        ASSERT_GT(buffer.UndoRecords().size(), recordsBefore);  // every step changes something
        ASSERT_EQ(Lines(buffer), model);
        states.push_back(model);
        carets.push_back(caret);
    }
    for (int round = 0; round < 2; ++round) {
        for (std::size_t i = carets.size(); i-- > 0;) {
            TextPos caret;
            ASSERT_TRUE(buffer.UndoStep(caret));
            ASSERT_EQ(Lines(buffer), states[i]) << "undo to " << i;
            if (carets[i].known) {
                EXPECT_EQ(caret, carets[i].undo) << "undo to " << i;
            }
        }
        EXPECT_FALSE(buffer.HasUndo());
        for (std::size_t i = 0; i < carets.size(); ++i) {
            TextPos caret;
            ASSERT_TRUE(buffer.RedoStep(caret));
            ASSERT_EQ(Lines(buffer), states[i + 1]) << "redo to " << i + 1;
            EXPECT_EQ(caret, carets[i].redo) << "redo to " << i + 1;
        }
        EXPECT_FALSE(buffer.HasRedo());
    }
}
